#pragma once
// A small HTTP server on a free local port for the transport's tests: it reads each request whole and
// answers with a fixed status, or holds the connection open without answering. A hostile collector's
// answer is of a given size or never ends (its body, or its header lines), and the server counts what it
// got out before the client hung up.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SReceivedRequest {
    std::string head;  // request line and headers
    std::string body;
};

// What follows the status line.
struct SHttpAnswer {
    static constexpr long long kEndless = -1;
    long long bodyBytes = 2;      // kEndless: a body without a length that goes on until the client goes
    bool endlessHeaders = false;  // header lines that never end
};

class CLocalHttpServer {
public:
    // status 0: never answer (the connection stays open until the server goes).
    explicit CLocalHttpServer(int status, SHttpAnswer answer = {}) : m_status(status), m_answer(answer) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(m_listener, 8) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CLocalHttpServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        close(m_listener);
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/usage"; }
    int Connections() const { return m_connections; }
    // Bytes of answers that the clients took before they hung up.
    long long AnswerBytesSent() const { return m_answerBytesSent; }
    std::vector<SReceivedRequest> Requests() {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }

    // An address on which nobody listens: a port that was free a moment ago.
    static std::string RefusingAddress() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        bind(s, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        close(s);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/usage";
    }

private:
    // Waits for data or the server's end; false when the server ends.
    bool WaitReadable(int fd) {
        pollfd p{fd, POLLIN, 0};
        while (!m_stop)
            if (poll(&p, 1, 20) > 0) return true;
        return false;
    }

    void Serve() {
        std::vector<int> open;
        while (WaitReadable(m_listener)) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) continue;
            ++m_connections;
            SReceivedRequest request;
            if (ReadRequest(client, request)) {
                {
                    const std::lock_guard<std::mutex> lock(m_lock);
                    m_requests.push_back(request);
                }
                if (m_status != 0) Answer(client);
            }
            if (m_status == 0) {
                open.push_back(client);
            } else {
                close(client);
            }
        }
        for (int fd : open) close(fd);
    }

    // Sends all bytes unless the client has gone (no SIGPIPE then) or the server ends; false then. A
    // client that stops reading does not hold the server.
    bool Send(int client, const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            pollfd p{client, POLLOUT, 0};
            if (m_stop) return false;
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t n =
                send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
            m_answerBytesSent += n;
        }
        return true;
    }

    void Answer(int client) {
        std::string head = "HTTP/1.1 " + std::to_string(m_status) + " Status\r\nConnection: close\r\n";
        if (m_answer.endlessHeaders) {
            const std::string line = "X-Padding: " + std::string(1000, 'h') + "\r\n";
            if (!Send(client, head)) return;
            while (Send(client, line)) {}
            return;
        }
        if (m_answer.bodyBytes != SHttpAnswer::kEndless)
            head += "Content-Length: " + std::to_string(m_answer.bodyBytes) + "\r\n";
        if (!Send(client, head + "\r\n")) return;
        const std::string chunk(64 * 1024, 'b');
        for (long long left = m_answer.bodyBytes; left != 0;) {
            const size_t size =
                left < 0 ? chunk.size() : static_cast<size_t>(std::min<long long>(left, 65536));
            if (!Send(client, chunk.substr(0, size))) return;
            if (left > 0) left -= static_cast<long long>(size);
        }
    }

    bool ReadRequest(int client, SReceivedRequest& request) {
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t length = 0;
        while (true) {
            if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                request.head = data.substr(0, headEnd);
                headEnd += 4;
                const size_t at = request.head.find("Content-Length: ");
                if (at != std::string::npos)
                    length = std::strtoul(request.head.c_str() + at + 16, nullptr, 10);
            }
            if (headEnd != std::string::npos && data.size() >= headEnd + length) {
                request.body = data.substr(headEnd, length);
                return true;
            }
            if (!WaitReadable(client)) return false;
            const ssize_t n = read(client, buffer, sizeof(buffer));
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
    }

    int m_status;
    SHttpAnswer m_answer;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<long long> m_answerBytesSent{0};
    std::mutex m_lock;
    std::vector<SReceivedRequest> m_requests;
    std::thread m_thread;
};
