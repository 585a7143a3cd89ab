#include "usage/usage_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/usage/local_http_server.h"

using namespace Qs;

namespace {

// A buffer with every byte value, so that nothing is taken for text on the way.
const std::vector<std::uint8_t> kBuffer = [] {
    std::vector<std::uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}();

bool SendTo(const std::string& address, SHttpTransportLimits limits = {}) {
    const std::atomic<bool> stop{false};
    CHttpUsageTransport transport(address, limits);
    return transport.Send(kBuffer.data(), kBuffer.size(), stop);
}

TEST(HttpUsageTransport, PostsTheBufferAndOnlyTwoHundredsSucceed) {
    for (int status : {200, 204, 301, 404, 500}) {
        CLocalHttpServer server(status);
        EXPECT_EQ(SendTo(server.Address()), status / 100 == 2) << status;
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << status;
        EXPECT_EQ(requests[0].head.rfind("POST /usage HTTP/1.1\r\n", 0), 0u);
        EXPECT_NE(requests[0].head.find("Content-Type: application/octet-stream\r\n"), std::string::npos);
        EXPECT_EQ(requests[0].body, std::string(kBuffer.begin(), kBuffer.end()));
    }
}

TEST(HttpUsageTransport, FailsWithoutACollector) {
    // Nobody listens.
    EXPECT_FALSE(SendTo(CLocalHttpServer::RefusingAddress()));
    // The collector takes the request and never answers: the bounded total time ends the hand-over.
    CLocalHttpServer silent(0);
    EXPECT_FALSE(SendTo(silent.Address(), {2000, 300}));
    EXPECT_EQ(silent.Requests().size(), 1u);
}

// The collector's answer is not needed: one that goes on past its bound (a long body, a body or header
// lines without end) fails the hand-over at once, so the report stays for the next start, and no more of
// it is taken than the sockets held when the transport hung up.
TEST(HttpUsageTransport, AnAnswerPastItsBoundFails) {
    const long long bound = static_cast<long long>(SHttpTransportLimits{}.answerBytes);
    const struct {
        SHttpAnswer answer;
        bool delivered;
    } cases[] = {
        {{bound, false}, true},       {{bound + 1, false}, false},
        {{64LL << 20, false}, false}, {{SHttpAnswer::kEndless, false}, false},
        {{2, true}, false},
    };
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.answer.bodyBytes) + (c.answer.endlessHeaders ? " headers" : "");
        CLocalHttpServer server(200, c.answer);
        EXPECT_EQ(SendTo(server.Address()), c.delivered) << what;
        EXPECT_EQ(server.Requests().size(), 1u) << what;
        EXPECT_LT(server.AnswerBytesSent(), 32LL << 20) << what;
    }
}

TEST(HttpUsageTransport, SendsNothingWithoutAUsableAddress) {
    CLocalHttpServer server(200);
    const std::string port = server.Address().substr(17, server.Address().find('/', 17) - 17);
    const std::string addresses[] = {"",
                                     "http:/",
                                     "127.0.0.1:" + port + "/usage",
                                     "ftp://127.0.0.1:" + port + "/usage",
                                     "file:///etc/hostname",
                                     "gopher://127.0.0.1:" + port + "/",
                                     "telnet://127.0.0.1:" + port};
    for (const std::string& address : addresses) EXPECT_FALSE(SendTo(address)) << address;
    EXPECT_EQ(server.Connections(), 0);
}

TEST(HttpUsageTransport, StopsWhenAsked) {
    CLocalHttpServer silent(0);
    std::atomic<bool> stop{false};
    CHttpUsageTransport transport(silent.Address());  // the default limits would wait a minute
    std::thread stopper([&] {
        for (int i = 0; i < 1000 && silent.Requests().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
    });
    EXPECT_FALSE(transport.Send(kBuffer.data(), kBuffer.size(), stop));
    stopper.join();
}

}  // namespace
