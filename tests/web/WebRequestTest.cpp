/*
 * Checks the engine's web requests against a local HTTP server: delivery, errors, form encoding,
 * abort, picture decoding, size bounds, local files and the certificate store. A request comes
 * from one of WebRequest's static makers, starts with Send and reports its end while the engine
 * steps frames, so the tests send first and then step through Finish or StepUntil before they read
 * a result. A test gets an engine and a server of its own, while the transfers are counted by
 * Web::Instance(), whose running count shows whether one is still in flight.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/web/Web.h"
#include "platform/engine/web/WebRequest.h"

namespace {

using engine::WebRequest;
using webtest::StepUntil;

class WebRequestTest : public ::testing::Test {
  protected:
    // False when StepUntil runs out of frames. Callers assert the result, since the fields of an
    // unfinished request prove nothing.
    bool Finish(const std::shared_ptr<WebRequest>& request) {
        return StepUntil(engine, [&] { return request->isDone(); });
    }
    engine::Engine engine;
    webtest::LocalHttpServer server;
};

TEST_F(WebRequestTest, GetDeliversTheBodyInALaterFrame) {
    server.Serve("/hello.txt", 200, "text/plain", "hello there");
    auto request = WebRequest::Get(server.Url("/hello.txt"));
    int calls = 0;
    // The callback holds the test's locals by reference; it is expected to run inside Finish
    // below, while they are still alive.
    request->onCompleted = [&](WebRequest& r) {
        ++calls;
        EXPECT_EQ(&r, request.get());
    };
    request->Send();
    // Even once the answer is in, nothing is reported in the frame of the request.
    for (int i = 0; i < 500 && engine::Web::Instance().runningCount() > 0; ++i) {
        // Waiting and polling by hand moves the transfer along without stepping a frame. That
        // keeps the end of the transfer apart from its report, which the checks below depend on.
        engine::Web::Instance().WaitForActivity(10);
        engine::Web::Instance().Poll();
    }
    ASSERT_EQ(engine::Web::Instance().runningCount(), 0u);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->responseCode(), 200);
    EXPECT_EQ(request->text(), "hello there");
    EXPECT_EQ(server.LastMethod("/hello.txt"), "GET");
    // The pump that polls every frame sits on a hidden object that survives scene loads.
    auto* pump = engine.FindObject("WebRequests", true);
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(engine.IsPersistent(pump));
    EXPECT_NE(pump->GetComponent<engine::WebPump>(), nullptr);
}

TEST_F(WebRequestTest, HttpErrorsReportTheStatusLine) {
    server.Serve("/gone", 404, "text/plain", "nothing here");
    server.Serve("/broken", 500, "text/plain", "oops");
    struct Case {
        const char* path;
        long code;
        const char* error;
    };
    for (const Case& c :
         {Case{"/gone", 404, "HTTP/1.1 404 Not Found"}, Case{"/broken", 500, "HTTP/1.1 500 Internal Server Error"}}) {
        auto request = WebRequest::Get(server.Url(c.path));
        request->Send();
        ASSERT_TRUE(Finish(request)) << c.path;
        // An error status is still a complete answer, so the code is set along with the error
        // text.
        EXPECT_EQ(request->responseCode(), c.code);
        EXPECT_EQ(request->error(), c.error);
    }
}

TEST_F(WebRequestTest, RefusedConnectionIsAnError) {
    // A port that was just free and has nobody listening.
    std::string url;
    {
        // This server lives just long enough to name a port. Its scope must end before Send, or
        // something would still be listening there.
        webtest::LocalHttpServer gone;
        url = gone.Url("/x");
    }
    auto request = WebRequest::Get(url);
    request->Send();
    ASSERT_TRUE(Finish(request));
    EXPECT_NE(request->error(), "");
    EXPECT_EQ(request->text(), "");
}

TEST_F(WebRequestTest, PostFormSendsEncodedFields) {
    server.Serve("/form", 200, "text/plain", "ok");
    auto request = WebRequest::PostForm(server.Url("/form"), {{"name", "Asha K"}, {"amt", "10&5=x"}});
    request->Send();
    ASSERT_TRUE(Finish(request));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(server.LastMethod("/form"), "POST");
    // The blank becomes %20 and not a plus sign. Inside the value, & and = become %26 and %3D, so
    // 10&5=x cannot be read as a second field.
    EXPECT_EQ(server.LastBody("/form"), "name=Asha%20K&amt=10%265%3Dx");
    EXPECT_EQ(server.LastHeader("/form", "Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, DisposeAbortsTheTransferWithoutACallback) {
    server.Hold("/slow");
    auto request = WebRequest::Get(server.Url("/slow"));
    bool called = false;
    request->onCompleted = [&](WebRequest&) { called = true; };
    request->Send();
    // The server must hold the request before Dispose is called, or there would be no open
    // connection whose hang-up it could see.
    ASSERT_TRUE(StepUntil(engine, [&] { return server.RequestCount("/slow") == 1; }));
    request->Dispose();
    EXPECT_TRUE(server.WaitForHangUp("/slow"));
    server.Release("/slow", 200, "late");
    // The late answer gets ten frames in which a callback that was still attached would show
    // itself.
    webtest::StepFrames(engine, 10);
    EXPECT_FALSE(called);
    // A disposed request never turns done here, so code that waits on isDone() alone would not see
    // it end.
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(engine::Web::Instance().runningCount(), 0u);
}

TEST_F(WebRequestTest, PictureIsDecoded) {
    server.Serve("/p.png", 200, "image/png", webtest::PngBytes(12, 7, 0xff0000));
    // Served with status 200, so the error expected below comes from decoding and not from the
    // HTTP status.
    server.Serve("/not-a-picture", 200, "text/plain", "plain words");
    auto good = WebRequest::GetPicture(server.Url("/p.png"));
    auto bad = WebRequest::GetPicture(server.Url("/not-a-picture"));
    good->Send();
    bad->Send();
    ASSERT_TRUE(StepUntil(engine, [&] { return good->isDone() && bad->isDone(); }));
    EXPECT_EQ(good->error(), "");
    EXPECT_EQ(good->picture().width, 12);
    EXPECT_EQ(good->picture().height, 7);
    // The picture was made with 0xff0000, so its red byte is the first of the pixel.
    EXPECT_EQ(good->picture().At(3, 3)[0], 0xff);
    EXPECT_NE(bad->error(), "");
    EXPECT_TRUE(bad->picture().empty());
}

// What a web host sends is bounded: a body past the web layer's bound stops the transfer there, and a
// small picture file that declares a huge picture is refused before its pixels are made.
TEST_F(WebRequestTest, AnswersAndPicturesPastTheirBoundsAreRefused) {
    // The bound is inclusive: exactly kMaxBodyBytes passes, and one byte more is refused.
    server.Serve("/fits", 200, "text/plain", std::string(engine::Web::kMaxBodyBytes, 'a'));
    server.Serve("/huge", 200, "text/plain", std::string(engine::Web::kMaxBodyBytes + 1, 'a'));
    auto fits = WebRequest::Get(server.Url("/fits"));
    auto huge = WebRequest::Get(server.Url("/huge"));
    fits->Send();
    huge->Send();
    ASSERT_TRUE(StepUntil(engine, [&] { return fits->isDone() && huge->isDone(); }));
    EXPECT_EQ(fits->error(), "");
    EXPECT_EQ(fits->text().size(), engine::Web::kMaxBodyBytes);
    EXPECT_EQ(huge->error(), "The answer is larger than 16 MiB.");
    // Nothing of the part that did arrive is kept.
    EXPECT_TRUE(huge->text().empty());

    // Headers of three formats, each declaring 70000 x 70000 pixels, followed by nothing of a picture.
    const std::string png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x11\x70\0\x01\x11\x70", 24) + std::string(64, '\0');
    // GIF stores each side in two bytes, low byte first: 70 11 reads as 0x1170, or 4464, which is
    // what remains of 70000 after taking away 65536. 4464 x 4464 is 19927296 pixels, still over
    // the bound.
    const std::string gif = std::string("GIF89a\x70\x11\x70\x11", 10) + std::string(64, '\0');
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // The sides are FF FF, or 65535, the most that JPEG's two bytes can hold.
    const std::string jpeg =
        std::string("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC0\0\x11\x08\xFF\xFF\xFF\xFF", 17) + std::string(64, '\0');
    for (const auto& [name, bytes, side] :
         {std::tuple{"png", png, 70000}, std::tuple{"gif", gif, 4464}, std::tuple{"jpeg", jpeg, 65535}}) {
        SCOPED_TRACE(name);
        engine::PixelImage image;
        std::string error;
        EXPECT_FALSE(engine::DecodeImage(bytes.data(), bytes.size(), &image, &error));
        // The bound is on the pixels in all, not on a side: 16777216 is 4096 x 4096.
        EXPECT_EQ(error, "the picture is " + std::to_string(side) + " x " + std::to_string(side) +
                             " pixels, more than 16777216 in all");
        EXPECT_TRUE(image.empty());
    }
    // A real picture within the bound still decodes.
    const std::string small = webtest::PngBytes(40, 30);
    engine::PixelImage image;
    std::string error;
    EXPECT_TRUE(engine::DecodeImage(small.data(), small.size(), &image, &error)) << error;
    EXPECT_EQ(image.width, 40);
}

TEST_F(WebRequestTest, LocalFilesOnlyThroughTheFileForm) {
    webtest::TempFolder folder;
    const std::string path = folder.path() + "/with blank.png";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a request reads it.
    std::ofstream(path, std::ios::binary) << webtest::PngBytes(4, 11);

    auto file = WebRequest::GetPictureFile(path);
    // An address from elsewhere cannot reach the device's files.
    auto sneaky = WebRequest::GetPicture("file://" + path);
    file->Send();
    sneaky->Send();
    ASSERT_TRUE(StepUntil(engine, [&] { return file->isDone() && sneaky->isDone(); }));
    EXPECT_EQ(file->error(), "");
    EXPECT_EQ(file->picture().height, 11);
    // The same path has just been read through the file form, so this refusal is not due to a
    // missing file.
    EXPECT_NE(sneaky->error(), "");
    EXPECT_TRUE(sneaky->picture().empty());

    auto missing = WebRequest::GetPictureFile(folder.path() + "/none.png");
    missing->Send();
    ASSERT_TRUE(Finish(missing));
    EXPECT_NE(missing->error(), "");
}

// The store is looked for at one fixed path, so where that file does not exist the test is skipped
// rather than failed.
TEST_F(WebRequestTest, HttpsTrustsTheSystemStore) {
    // Debian's store; the request options point libcurl at it.
    if (!std::filesystem::exists("/etc/ssl/certs/ca-certificates.crt")) GTEST_SKIP() << "no system store here";
    EXPECT_EQ(engine::Web::CertificateBundle(), "/etc/ssl/certs/ca-certificates.crt");
}

}  // namespace
