// The batch put against the cloud emulator (moto_server) on loopback: a real
// peer of the JSON API, which files the records into a bucket we read back.
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "analytics/CloudDeliveryStream.h"
#include "support/TempDir.h"

// POSIX leaves this declaration to the program; posix_spawn gets it so the emulator inherits this
// process's environment.
extern char** environ;

namespace {

constexpr const char* kKeyId = "AKIDEMULATOR00000000";
constexpr const char* kSecret = "emulator/secret/key";
constexpr const char* kStream = "heatmap-firehose-prod";
constexpr const char* kBucket = "heatmaps";

// Searches the folders of PATH in order, then the pyenv shims folder under HOME, and returns the
// first executable match. An empty result means none was found, and the test skips.
std::string FindEmulator() {
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        // The bound includes all.size() so that the last entry is taken too: for "a:b" the starts
        // are 0 and 2, and the next start, 4, ends the loop.
        for (std::size_t start = 0; start <= all.size();) {
            const std::size_t end = std::min(all.find(':', start), all.size());
            dirs.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME")) dirs.push_back(std::string(home) + "/.pyenv/shims");
    for (const auto& dir : dirs) {
        const std::string candidate = dir + "/moto_server";
        // An empty PATH entry would turn the candidate into "/moto_server" in the root folder, so
        // it is passed over.
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Binds a socket with port 0, which lets the kernel choose a free loopback port, reads the choice
// back with getsockname, and closes the socket so that the emulator can bind the same port.
int FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(probe);
    return ntohs(addr.sin_port);
}

// The status stays 0 when the transfer itself fails, so a comparison with 200 covers refused
// connections as well as HTTP errors.
struct Answer {
    long status = 0;
    std::string body;
};

// libcurl may deliver one body in several pieces, so each is appended. Returning anything other
// than the size received would make it abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One signed request of the test's own, for setting the emulator up and reading it back.
Answer Call(const std::string& method, const std::string& url, const std::string& service,
            const std::vector<std::string>& headers = {}, const std::string& body = {}) {
    Answer answer;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    // libcurl signs the request itself from this string and the key pair in CURLOPT_USERPWD. The
    // last part must name the API being called: "s3" for the bucket, "firehose" for the stream.
    const std::string sigv4 = "aws:amz:us-east-1:" + service;
    const std::string user = std::string(kKeyId) + ":" + kSecret;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_AWS_SIGV4, sigv4.c_str());
    curl_easy_setopt(curl, CURLOPT_USERPWD, user.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    if (method != "GET") {
        // CURLOPT_POSTFIELDS keeps the pointer without copying; body outlives the transfer below.
        // The method word still comes from CURLOPT_CUSTOMREQUEST, so a PUT stays a PUT.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

// Runs the emulator as a child process for as long as the object lives. The constructor returns
// before the child can answer, so WaitUp has to succeed before the first real request. The log
// goes into the given folder, which must outlive the object.
class Emulator {
public:
    Emulator(const std::string& program, const std::filesystem::path& dir) : port_(FreePort()) {
        std::vector<std::string> args = {program, "-H", "127.0.0.1", "-p", std::to_string(port_)};
        // argv points into the strings of args, so args must stay unchanged until the spawn. The
        // list ends with a null pointer, as exec requires.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        log_ = (dir / "emulator.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Runs after the open above, so stderr follows stdout into the log; in the other order it
        // would keep the test's own stdout.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // Its own process group, so the shim's interpreter goes with it.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child's pid its group id, which is why the destructor can signal the
        // whole group with -pid_.
        posix_spawnattr_setpgroup(&attr, 0);
        // After a failed spawn the stored pid is unspecified. Setting it to -1 makes WaitUp return
        // false at once and the destructor do nothing.
        if (posix_spawn(&pid_, program.c_str(), &actions, &attr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Emulator() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            // Waiting for the child after the signal reaps it, so no zombie is left behind.
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    // The emulator takes a few seconds to start; its first answer shows it is up.
    bool WaitUp() const {
        // While connections are refused at once, 300 tries with pauses of 100 ms give the emulator
        // about 30 seconds.
        for (int i = 0; i < 300 && pid_ > 0; ++i) {
            if (Call("GET", url() + "/moto-api/", "s3").status == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::string& log() const { return log_; }

private:
    int port_;
    pid_t pid_ = -1;
    std::string log_;
};

// Creates a bucket and a delivery stream that files into it, puts two records through
// CloudDeliveryStream, then joins the bucket's objects and compares them with the records.
TEST(CloudDeliveryStreamEmulatorTest, RecordsPutThroughTheEmulatorReachItsBucketInOrder) {
    const std::string program = FindEmulator();
    if (program.empty()) GTEST_SKIP() << "moto_server is not installed on this machine";
    testsupport::TempDir tmp;
    Emulator emulator(program, tmp.path());
    ASSERT_TRUE(emulator.WaitUp()) << "the emulator did not start; see " << emulator.log();

    // The bucket comes first because the stream created next names it as its destination.
    ASSERT_EQ(Call("PUT", emulator.url() + "/" + kBucket, "s3").status, 200);
    const std::string create = std::string(R"({"DeliveryStreamName":")") + kStream +
                               R"(","S3DestinationConfiguration":{"RoleARN":"arn:aws:iam::123456789012:role/stream",)"
                               R"("BucketARN":"arn:aws:s3:::)" + kBucket + R"("}})";
    const Answer created = Call("POST", emulator.url() + "/", "firehose",
                                {"X-Amz-Target: Firehose_20150804.CreateDeliveryStream",
                                 "Content-Type: application/x-amz-json-1.1"},
                                create);
    ASSERT_EQ(created.status, 200) << created.body;

    // The second record holds two lines, so the test also shows that a record is passed on whole
    // and not split at line ends.
    const std::vector<std::string> records = {"ab,s1,999,42,10.5,200.25\n", "c,s2,1,2,3,4\nd,s2,5,6,7,8\n"};
    analytics::PutRecordBatchOutcome outcome;
    {
        analytics::CloudDeliveryStream stream({emulator.url(), "us-east-1", kKeyId, kSecret, 30});
        std::promise<analytics::PutRecordBatchOutcome> answered;
        auto future = answered.get_future();
        stream.PutRecordBatch(kStream, records, [&answered](analytics::PutRecordBatchOutcome o) {
            answered.set_value(std::move(o));
        });
        // The bounded wait turns an answer that never comes into a test failure.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        outcome = future.get();
    }
    ASSERT_FALSE(outcome.error) << *outcome.error;
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->FailedPutCount, 0);
    // There is one code for each record, in the order put; an empty one means the record was
    // accepted.
    EXPECT_EQ(outcome.response->ErrorCodes, (std::vector<std::string>{"", ""}));

    const Answer listing = Call("GET", emulator.url() + "/" + kBucket + "?list-type=2", "s3");
    ASSERT_EQ(listing.status, 200) << listing.body;
    std::string delivered;
    // The listing is searched as plain text: each pass steps over the 5 characters of "<Key>",
    // takes the name up to the closing tag, and looks for the next key from there. Objects are
    // joined in the order listed.
    for (std::size_t at = listing.body.find("<Key>"); at != std::string::npos; at = listing.body.find("<Key>", at)) {
        at += 5;
        const std::string name = listing.body.substr(at, listing.body.find("</Key>", at) - at);
        const Answer object = Call("GET", emulator.url() + "/" + kBucket + "/" + name, "s3");
        ASSERT_EQ(object.status, 200);
        delivered += object.body;
    }
    EXPECT_EQ(delivered, records[0] + records[1]);
}

}  // namespace
