/*
 * Registers one fixed HTML page, held in the program as a raw string, under the path "/fair-play".
 * Nothing is computed per request: the server stores the text once and sends the same bytes each
 * time. The text describes the dice scheme in enough detail to recompute a roll, down to message
 * layouts, byte order and record keys, so it has to change together with any change to that
 * scheme.
 */
#include "server/http/FairPlayPage.h"

#include "server/http/HttpServer.h"

namespace server::http {

namespace {

// The raw string ends only at its closing parenthesis followed by HTML and a quote, so the quotes
// and backslashes of the page need no escaping. The page is still HTML, though: angle brackets
// meant to be read as text have to be written as entities, as in the sample record. The limit
// given for the numbers is 6 * 715827882 = 4294967292; the 4 values left below 2^32 are skipped,
// because keeping them would make faces 1 to 4 slightly more likely.
constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Fair play: dice anyone can check</title>
<style>
body{font-family:sans-serif;max-width:46rem;margin:2rem auto;padding:0 1rem;line-height:1.5;color:#1c2742}
h1{color:#2f7cf6} code,pre{background:#eef2fa;border-radius:4px;padding:0 .3rem} pre{padding:.6rem;overflow-x:auto}
li{margin:.3rem 0}
</style></head><body>
<h1>Fair play: dice anyone can check</h1>
<p>Nobody, not even we, can choose or know the dice of a game before it is played, and after every game
anyone can check every roll. This is how.</p>
<ol>
<li><b>Before the game</b> the server draws a secret of 32 random bytes for the table and shows everyone its
<i>commitment</i>: the SHA-256 of the secret, in hex (<code>diceCommit</code>). The commitment fixes the secret
without telling it.</li>
<li><b>Every seat brings a seed.</b> Your app draws 16 random bytes of its own and sends them when it joins the
table (<code>clientSeed</code>). Seats of bots, and of older apps that send none, get a seed the server derives
from its secret: the first 16 bytes of HMAC-SHA256(key = secret, message = <code>seat:</code> and the seat
number). So the server cannot pick those seeds after seeing yours.</li>
<li><b>When the game starts</b> the seeds are fixed and shown to everyone (<code>diceSeeds</code>), in seat order.</li>
<li><b>Roll number n</b> (0, 1, 2, ... over the whole game) is computed from
<pre>HMAC-SHA256(key = secret, message = seed_1 ":" seed_2 ... ":" n)</pre>
The 32 bytes are read as eight 32-bit big-endian numbers, in order; the first that is below 4294967292 (the
largest multiple of 6 that fits in 32 bits) gives the face: <code>number mod 6 + 1</code>. Numbers from
4294967292 up are skipped, so that every face is exactly as likely. (Should all eight be skipped, which
practically never happens, the message gets <code>":1"</code>, <code>":2"</code>, ... appended and the same
reading repeats.) Every roll the app shows carries its number (<code>rn</code>).</li>
<li><b>At the end</b> the server reveals the secret (<code>diceSeed</code>) with the result. Your app then checks that
the SHA-256 of the secret is the commitment it saw before the game, that its own seed was used, that the
server's seeds are the ones the secret gives, and that every roll it showed is the roll the formula gives. The
result screen says <b>Dice verified</b> with a tick, or warns you and names the first roll that does not match.</li>
</ol>
<h2>Check a game yourself</h2>
<p>The replay of each game in your history offers the same check. Or save the game's record as
<code>GAME.json</code> and run the verifier that ships with the server:</p>
<pre>ludo-verify GAME.json</pre>
<p>The record looks like this (the format is versioned; unknown keys are ignored):</p>
<pre>{"format": "ludo-dice-proof", "version": 1, "gameId": "LD-...",
 "diceCommit": "&lt;64 hex digits&gt;", "diceSeed": "&lt;64 hex digits&gt;",
 "seeds": [{"slot": 0, "seed": "&lt;32 hex digits&gt;", "server": false}, ...],
 "rolls": [3, 6, 1, ...]}</pre>
<p>It prints <code>Dice verified</code> and exits with 0, or names what does not match and exits with 1
(2 when the file cannot be read). Any HMAC-SHA256 tool gives the same faces: the scheme has no secret but
the one revealed.</p>
</body></html>
)HTML";

}  // namespace

// Goes in as a fixed resource, so AnswerTo serves it for GET and HEAD with status 200, and a query
// after the path makes no difference. A handler registered for the same path would be found first
// and hide the page.
void AddFairPlayPage(HttpServer& http) { http.Add("/fair-play", Resource{"text/html; charset=utf-8", kPage}); }

}  // namespace server::http
