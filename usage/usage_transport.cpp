#include "usage/usage_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

namespace Qs {

namespace {

// libcurl's global set-up is done once, before the first handle; the first transport is made on the
// main thread, before any hand-over thread runs.
bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// The collector's answer is not needed: it is read and dropped, up to its bound. Past it the transfer
// is cut off (a short count ends it), so that an answer without end is not read for the whole minute.
struct SAnswerBound {
    std::size_t left;
};

size_t DropAnswer(char*, size_t size, size_t count, void* bound) {
    auto& answer = *static_cast<SAnswerBound*>(bound);
    const std::size_t bytes = size * count;
    if (bytes > answer.left) return 0;
    answer.left -= bytes;
    return bytes;
}

int CheckStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

struct SCurlFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

CHttpUsageTransport::CHttpUsageTransport(std::string address, SHttpTransportLimits limits)
    : m_address(std::move(address)), m_limits(limits) {
    static_cast<void>(CurlReady());
}

bool CHttpUsageTransport::Send(const std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop) {
    // The scheme is named: curl would otherwise guess one for a bare host name.
    const auto startsWith = [&](const char* scheme) {
        const std::string_view text(scheme);
        return m_address.size() > text.size() &&
               std::equal(text.begin(), text.end(), m_address.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    if (!bytes || size == 0 || stop.load() || !CurlReady()) return false;
    std::unique_ptr<CURL, SCurlFree> curl(curl_easy_init());
    if (!curl) return false;
    std::unique_ptr<curl_slist, SCurlFree> headers(
        curl_slist_append(nullptr, "Content-Type: application/octet-stream"));
    // Without an answer to "Expect: 100-continue" curl would wait a second before sending the body.
    if (headers) headers.reset(curl_slist_append(headers.release(), "Expect:"));
    if (!headers) return false;

    CURL* h = curl.get();
    SAnswerBound answer{m_limits.answerBytes};
    bool set = curl_easy_setopt(h, CURLOPT_URL, m_address.c_str()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_limits.connectMilliseconds) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, m_limits.totalMilliseconds) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_POSTFIELDS, bytes) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size)) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DropAnswer) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckStop) == CURLE_OK &&
               curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop)) == CURLE_OK;
    if (!set || curl_easy_perform(h) != CURLE_OK) return false;
    long status = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
    return status >= 200 && status < 300;
}

}  // namespace Qs
