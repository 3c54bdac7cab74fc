/*
 * Puts record batches through CloudDeliveryStream over loopback HTTP to a service double that
 * recomputes each signature, decodes the records and answers with one result per record. The
 * outcome returns through a callback, which most tests turn into a blocking wait. Further tests
 * cover oversized answers, the request body and answer parsing without a network, and a whole
 * upload by the heatmap recorder, where rejected samples must return to its cache. The double
 * answers on the server's thread, so its results are shared under a mutex while puts may be
 * running.
 */
#include "analytics/CloudDeliveryStream.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>

#include "AnalyticsTestSupport.h"
#include "analytics/HAFact.h"
#include "analytics/ZAHeatmapAnalytics.h"
#include "platform/JsonText.h"
#include "support/LocalHttpServer.h"

using analytics::CloudDeliveryStream;
using analytics::PutRecordBatchOutcome;

namespace {

using Request = testsupport::LocalHttpServer::RecordedRequest;

constexpr const char* kKeyId = "AKIDTESTKEY000000000";
constexpr const char* kSecret = "test/secret+key/0123456789abcdefghijklmn";

// Writes the high four bits first and in lower case, as Signature Version 4 expects: the byte 0x0f
// becomes "0f".
std::string Hex(const unsigned char* data, std::size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 15]);
    }
    return out;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof digest);
}

// Returns the raw 32 bytes and not hex, because each step of the key derivation uses the previous
// result as its key. The bytes may include zeros, so the length is passed explicitly.
std::string Hmac(const std::string& key, const std::string& text) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), out, &len);
    return std::string(reinterpret_cast<char*>(out), len);
}

// EVP_DecodeBlock counts padding as decoded zero bytes, so the '=' signs are subtracted
// afterwards: "Zg==" decodes to 3 bytes, 2 are padding, and "f" remains.
std::string Base64Decode(const std::string& in) {
    std::string out(in.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    // Text that is not base64 yields this marker, which then shows up in the comparison of
    // delivered records.
    if (n < 0) return "<bad base64>";
    // Padding can only be in the last two characters; the min keeps the range valid for an empty
    // input.
    out.resize(static_cast<std::size_t>(n) - static_cast<std::size_t>(std::count(in.end() - std::min<std::size_t>(2, in.size()), in.end(), '=')));
    return out;
}

std::string Trim(std::string s) {
    // Both searches find nothing in a string that is empty or all spaces; testing b alone covers
    // that, and the result is empty.
    const auto b = s.find_first_not_of(' ');
    const auto e = s.find_last_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Recomputes the request's signature from the known test key pair; empty
// when it matches, else what is wrong.
std::string CheckSignature(const Request& r) {
    const auto auth = r.header("Authorization");
    if (!auth) return "no Authorization header";
    // "AWS4-HMAC-SHA256 Credential=KEY/DATE/REGION/SERVICE/aws4_request, SignedHeaders=a;b, Signature=HEX"
    const std::string prefix = "AWS4-HMAC-SHA256 ";
    if (auth->rfind(prefix, 0) != 0) return "unexpected Authorization: " + *auth;
    // The rest of the header is split at commas, and each part at its first '='. A missing part
    // later reads as an empty string through operator[], so the checks below reject it without a
    // separate lookup.
    std::map<std::string, std::string> parts;
    std::size_t at = prefix.size();
    while (at < auth->size()) {
        const auto comma = auth->find(',', at);
        const std::string part = Trim(auth->substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        const auto eq = part.find('=');
        if (eq != std::string::npos) parts[part.substr(0, eq)] = part.substr(eq + 1);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    std::vector<std::string> credential;
    // Splits the credential at its slashes. The last piece is stored before the break, so
    // KEY/DATE/REGION/SERVICE/aws4_request gives five pieces and an empty credential gives one.
    for (std::size_t from = 0;;) {
        const auto slash = parts["Credential"].find('/', from);
        credential.push_back(parts["Credential"].substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    if (credential.size() != 5 || credential[4] != "aws4_request") return "unexpected credential";
    const std::string signature = parts["Signature"];
    // An HMAC-SHA256 result is 32 bytes, hence 64 hex digits.
    if (signature.size() != 64) return "unexpected signature shape";
    struct {
        std::string key, day, region, service;
    } m{credential[0], credential[1], credential[2], credential[3]};
    if (m.key != kKeyId) return "wrong key id";
    if (m.region != "us-east-1" || m.service != "firehose") return "wrong scope";
    const std::string signedHeaders = parts["SignedHeaders"];
    // Signing the host and the time ties the signature to this server and this moment, so both
    // must be in the list.
    if (signedHeaders.find("host") == std::string::npos || signedHeaders.find("x-amz-date") == std::string::npos) {
        return "host and date not signed: " + signedHeaders;
    }
    const auto date = r.header("X-Amz-Date");
    // The header starts with the eight digits of the day, which must be the day the signing key
    // was derived for.
    if (!date || date->substr(0, 8) != m.day) return "date header does not match the scope";
    std::string canonicalHeaders;
    std::size_t from = 0;
    // Takes the headers in the order the request lists them, since that order is part of what was
    // signed. Each adds one "name:value" line with the outer spaces of the value removed.
    while (from <= signedHeaders.size()) {
        const auto to = signedHeaders.find(';', from);
        const std::string name = signedHeaders.substr(from, to == std::string::npos ? std::string::npos : to - from);
        const auto value = r.header(name);
        if (!value) return "signed header missing: " + name;
        canonicalHeaders += name + ":" + Trim(*value) + "\n";
        if (to == std::string::npos) break;
        from = to + 1;
    }
    // canonicalHeaders already ends in a line break, so the one added after it makes the blank
    // line the format requires before the list of names. The hash is taken over the body as
    // received, so a body altered on the way fails the check.
    const std::string canonical = r.method + "\n" + r.path + "\n" + r.query + "\n" + canonicalHeaders + "\n" +
                                  signedHeaders + "\n" + Sha256Hex(r.body);
    const std::string scope = m.day + "/us-east-1/firehose/aws4_request";
    const std::string toSign = "AWS4-HMAC-SHA256\n" + *date + "\n" + scope + "\n" + Sha256Hex(canonical);
    // The signing key is a chain of HMACs over day, region, service and the closing word, each
    // result being the key of the next. The order matters: swapping two steps gives a different
    // key.
    std::string key = Hmac(std::string("AWS4") + kSecret, m.day);
    key = Hmac(key, "us-east-1");
    key = Hmac(key, "firehose");
    key = Hmac(key, "aws4_request");
    const std::string expected = Hmac(key, toSign);
    if (Hex(reinterpret_cast<const unsigned char*>(expected.data()), expected.size()) != signature) return "signature differs";
    return "";
}

// Plays the stream service: checks each put and keeps its decoded records.
class StreamService {
public:
    StreamService() {
        // Each POST to "/" is answered by this object, so it must stay in place while the server
        // runs.
        server.Route("POST", "/", [this](const Request& r) { return Answer(r); });
    }
    testsupport::LocalHttpServer::Reply Answer(const Request& r) {
        testsupport::LocalHttpServer::Reply reply;
        reply.contentType = "application/x-amz-json-1.1";
        // Runs on the server's thread; a test that reads the results while frames are still
        // running takes the same mutex.
        std::lock_guard lock(mutex);
        // Overwrites the result of the previous put, so problem describes the latest one. The
        // checks that follow replace each other's text, and the last failure is the one reported.
        problem = CheckSignature(r);
        if (r.header("X-Amz-Target") != "Firehose_20150804.PutRecordBatch") problem = "wrong target";
        if (r.header("Content-Type") != "application/x-amz-json-1.1") problem = "wrong content type";
        const auto body = platform::JsonText::Parse(r.body, platform::JsonDuplicateKeys::KeepLast);
        // The null check has to come first, as the other two conditions look into the parsed body.
        if (!body || !body->contains("Records") || (*body)["DeliveryStreamName"] != "heatmap-firehose-prod") {
            problem = "unreadable body";
        }
        if (!problem.empty()) {
            reply.status = 400;
            // The reason travels in the message field, so a test can find it again in the error
            // the client reports.
            reply.body = R"js({"__type":"BadRequest","message":")js" + problem + "\"}";
            return reply;
        }
        std::string results;
        int failed = 0;
        // Results follow the order of the records, because position is all that links them. With
        // rejectIndex 1 and three records the answer holds id0, an error and id2, FailedPutCount
        // is 1, and two records are kept.
        for (std::size_t i = 0; i < (*body)["Records"].size(); ++i) {
            const std::string data = Base64Decode((*body)["Records"][i]["Data"].get<std::string>());
            const bool reject = rejectIndex == static_cast<int>(i);
            if (!reject) delivered.push_back(data);
            failed += reject;
            if (i > 0) results += ",";
            results += reject ? R"js({"ErrorCode":"ServiceUnavailableException","ErrorMessage":"slow down"})js"
                              : R"js({"RecordId":"id)js" + std::to_string(i) + "\"}";
        }
        reply.body = R"js({"FailedPutCount":)js" + std::to_string(failed) + R"js(,"Encrypted":false,"RequestResponses":[)js" +
                     results + "]}";
        return reply;
    }

    testsupport::LocalHttpServer server;
    std::mutex mutex;
    // Empty when the latest put passed the checks.
    std::string problem;
    // Accepted records only, collected over all puts to this service.
    std::vector<std::string> delivered;
    // Position within a batch of the record to reject; -1 matches none.
    int rejectIndex = -1;
};

// The default secret is the one CheckSignature computes with; passing another makes the service
// refuse the put.
CloudDeliveryStream::Config Config(const StreamService& service, const char* secret = kSecret) {
    return {service.server.url(), "us-east-1", kKeyId, secret, 30};
}

// Turns the callback into a blocking call. The callback holds a reference to the promise on this
// stack frame and may run only once, as a second set_value would throw.
PutRecordBatchOutcome PutAndWait(CloudDeliveryStream& stream, std::vector<std::string> records) {
    std::promise<PutRecordBatchOutcome> answered;
    auto future = answered.get_future();
    stream.PutRecordBatch("heatmap-firehose-prod", std::move(records),
                          [&answered](PutRecordBatchOutcome o) { answered.set_value(std::move(o)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return future.get();
}

TEST(CloudDeliveryStreamTest, SignedBatchPutDeliversTheRecords) {
    StreamService service;
    CloudDeliveryStream stream(Config(service));
    // One line, two lines in one record, and a record without a line end: each must arrive byte
    // for byte.
    const std::vector<std::string> records = {"ab,s1,999,42,10.5,200.25\n", "c,s2,1,2,3,4\nd,s2,5,6,7,8\n", "x"};
    const PutRecordBatchOutcome outcome = PutAndWait(stream, records);
    EXPECT_EQ(service.problem, "");
    EXPECT_FALSE(outcome.error) << *outcome.error;
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->FailedPutCount, 0);
    EXPECT_EQ(outcome.response->ErrorCodes, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(service.delivered, records);  // read back at the stream's end
}

TEST(CloudDeliveryStreamTest, RejectedRecordsAndRefusedPuts) {
    StreamService service;
    service.rejectIndex = 1;
    {
        CloudDeliveryStream stream(Config(service));
        const auto outcome = PutAndWait(stream, {"a\n", "b\n", "c\n"});
        // A rejected record is not an error of the put: the answer was read, and the failure shows
        // only in the count and in the code at the record's position.
        EXPECT_FALSE(outcome.error);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->FailedPutCount, 1);
        EXPECT_EQ(outcome.response->ErrorCodes, (std::vector<std::string>{"", "ServiceUnavailableException", ""}));
    }
    {
        // A wrong secret: the service cannot verify the signature and refuses.
        CloudDeliveryStream stream(Config(service, "wrong/secret"));
        const auto outcome = PutAndWait(stream, {"a\n"});
        ASSERT_TRUE(outcome.error);
        // The error must carry both the HTTP status and the service's own message.
        EXPECT_NE(outcome.error->find("400"), std::string::npos);
        EXPECT_NE(outcome.error->find("signature differs"), std::string::npos);
        EXPECT_FALSE(outcome.response);
    }
    {
        // Nothing is expected to listen on this port, so the put must fail without any HTTP
        // answer.
        CloudDeliveryStream stream({"http://127.0.0.1:1", "us-east-1", kKeyId, kSecret, 5});
        const auto outcome = PutAndWait(stream, {"a\n"});
        EXPECT_TRUE(outcome.error);
    }
}

TEST(CloudDeliveryStreamTest, AnEndlessAnswerFailsThePut) {
    // A well-formed answer padded past what one put's results can take.
    testsupport::LocalHttpServer server;
    testsupport::LocalHttpServer::Reply reply;
    reply.contentType = "application/x-amz-json-1.1";
    // The pad is 2 << 20, or 2,097,152, characters. The results before it are valid, so the size
    // is the only reason for the put to fail.
    reply.body = R"js({"FailedPutCount":0,"RequestResponses":[{"RecordId":"1"}],"pad":")js" +
                 std::string(2u << 20, 'x') + "\"}";
    // A chunked answer does not announce its total length, so the limit must also hold while the
    // bytes arrive.
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked);
        reply.chunked = chunked;
        server.Route("POST", "/", reply);
        CloudDeliveryStream stream({server.url(), "us-east-1", kKeyId, kSecret, 30});
        const auto outcome = PutAndWait(stream, {"a\n"});
        EXPECT_TRUE(outcome.error);
        EXPECT_FALSE(outcome.response);
    }
}

TEST(CloudDeliveryStreamTest, BodyAndAnswers) {
    // The inputs of 0 to 3 bytes cover each padding case: a remainder of one byte takes two '=',
    // two bytes take one, and a full group takes none.
    EXPECT_EQ(CloudDeliveryStream::Base64(""), "");
    EXPECT_EQ(CloudDeliveryStream::Base64("f"), "Zg==");
    EXPECT_EQ(CloudDeliveryStream::Base64("fo"), "Zm8=");
    EXPECT_EQ(CloudDeliveryStream::Base64("foo"), "Zm9v");
    // The quote in the stream name must be escaped, and the empty record keeps its entry so that
    // results still line up with records.
    EXPECT_EQ(CloudDeliveryStream::RequestBody("s\"", {"ab", ""}),
              R"js({"DeliveryStreamName":"s\"","Records":[{"Data":"YWI="},{"Data":""}]})js");
    struct Case {
        long status;
        const char* body;
        const char* transport;
        bool error;
        std::vector<std::string> codes;
    };
    // In the second row the entry 3 is no object, yet it gets a code of its own, so the codes keep
    // one place per record. The rows after it are errors: a 200 that is not JSON, a 500 with no
    // message or with one that is not a string, and a failed transport with status 0.
    const Case cases[] = {
        {200, R"js({"FailedPutCount":0,"RequestResponses":[{"RecordId":"1"}]})js", "", false, {""}},
        {200, R"js({"FailedPutCount":1,"RequestResponses":[{"ErrorCode":"E"},3]})js", "", false, {"E", "UnreadableResult"}},
        {200, "not json", "", true, {}},
        {500, R"js({"__type":"InternalFailure"})js", "", true, {}},
        {500, R"js({"message":5,"__type":"InternalFailure"})js", "", true, {}},
        {0, "", "Connection refused", true, {}},
    };
    for (const Case& c : cases) {
        const auto outcome = CloudDeliveryStream::ReadAnswer(c.status, c.body, c.transport);
        EXPECT_EQ(outcome.error.has_value(), c.error) << c.body;
        // Codes are compared only for answers that could be read; the error rows list none.
        if (!c.error) {
            ASSERT_TRUE(outcome.response);
            EXPECT_EQ(outcome.response->ErrorCodes, c.codes);
        }
    }
}

// The recorder's upload through the signed put to the loopback stream service.
TEST(CloudDeliveryStreamTest, RecorderUploadArrivesAndRejectedRecordsReturn) {
    StreamService service;
    service.rejectIndex = 1;
    analyticstest::AnalyticsScene scene;
    // The hook builds the recorder's stream against this test's service, which it captures by
    // reference.
    analytics::ZAHeatmapAnalytics::hooks().makeStream = [&]() -> std::shared_ptr<analytics::DeliveryStream> {
        return std::make_shared<CloudDeliveryStream>(Config(service));
    };
    analytics::ZAHeatmapAnalytics& r = analytics::ZAHeatmapAnalytics::instance();
    scene.Frame();
    // Leaves the direct call below as the dispatch under test, with no timed one running in the
    // frames between.
    r.CancelInvoke("StartDispatchingHeatmapData");
    std::vector<analytics::HAFact> samples;
    // Time and index differ in each sample, so a returned one can be told from the rest. The last
    // value runs from 0 to 359.75 in quarter steps, which a float holds exactly.
    for (int i = 0; i < 6000; ++i) samples.push_back({"render", "sess", 1767225600000 + i, i, 10.5f, 0.25f * static_cast<float>(i % 1440)});
    r.haCache().Replace(samples);
    // The 6000 samples go out as two records: samples 0 to 4999 in record 0, and the other 1000 in
    // record 1, which the service rejects.
    r.StartDispatchingHeatmapData();
    ASSERT_TRUE(r.SettleWorkers());
    // The answer comes from the service's thread; frames run until its save has been done.
    const bool answered = scene.FramesUntil([&] {
        std::lock_guard lock(service.mutex);
        // A delivered record alone is not enough, since the service stores it before the client
        // has seen the answer. The count of 1000 shows that the rejected samples are back in the
        // cache.
        return !service.delivered.empty() && r.haCache().Count() == 1000u;
    });
    ASSERT_TRUE(answered);
    scene.Frame();
    {
        std::lock_guard lock(service.mutex);
        EXPECT_EQ(service.problem, "");
        ASSERT_EQ(service.delivered.size(), 1u);  // record 0; record 1 was rejected
        EXPECT_EQ(service.delivered[0], analytics::HAFact::Convert2CSV(std::span(samples).first(5000)));
    }
    const auto back = r.haCache().TrimAndCopy(10000);
    ASSERT_EQ(back.size(), 1000u);
    // The first returned sample is the first of the rejected record, so it is the right part that
    // came back.
    EXPECT_EQ(back.front(), samples[5000]);
    // The hooks outlive the test while makeStream refers to its locals, so they are cleared before
    // those go away.
    analytics::ZAHeatmapAnalytics::hooks() = {};
}

}  // namespace
