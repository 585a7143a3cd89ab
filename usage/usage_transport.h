#pragma once
// The hand-over of a usage report to its collector. It is given the report's buffer form (a 32-bit
// little-endian length N and N bytes of zlib data) and answers delivered or not; the workstation
// identifier travels inside the report.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Qs {

class IUsageTransport {
public:
    virtual ~IUsageTransport() = default;
    // True when the collector took the buffer. Another thread may set stop at any time: the transport
    // then gives up soon and answers false.
    virtual bool Send(const std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop) = 0;
};

// Bounds of one hand-over, so that a collector that does not answer, or answers without end, never
// keeps the program waiting or reading.
struct SHttpTransportLimits {
    long connectMilliseconds = 15000;
    long totalMilliseconds = 60000;
    std::size_t answerBytes = 64 * 1024;  // of the answer's body; a longer answer fails the hand-over
};

// An HTTP POST of the buffer ("application/octet-stream") to the configured address; a 2xx answer
// whose body stays within its bound is success (the body itself is not needed). Only http and https addresses
// are used, redirects are not followed, and https certificates and host names are verified. An empty address
// sends nothing at all and fails.
class CHttpUsageTransport : public IUsageTransport {
public:
    explicit CHttpUsageTransport(std::string address, SHttpTransportLimits limits = {});
    bool Send(const std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop) override;

private:
    std::string m_address;
    SHttpTransportLimits m_limits;
};

}  // namespace Qs
