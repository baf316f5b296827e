#pragma once

#include <string>
#include <string_view>

// Text clean-up and casing for labels. Casing changes ASCII letters only; other characters
// (Devanagari, the rupee sign, …) pass through unchanged.
namespace util {

// Plain text from a fragment of HTML: white space and punctuation between a ">" and the next
// "<" is dropped, every "<br>" (also "<BR>", "<br/>", "<br />") becomes a line break, and every
// other tag is removed (an unclosed tag to the end of the text).
std::string RemoveHTMLTags(std::string_view html);

// Lower case, then the first letter and the first character after ".", "!", "?" or ":"
// followed by white space in upper case: "hello. how are you?" -> "Hello. How are you?".
std::string ToSentenceCase(std::string_view text);

// Lower case, then the first letter and each letter after punctuation or white space in upper
// case: "hello big world" -> "Hello Big World".
std::string ToCamelCase(std::string_view text);

}  // namespace util
