#include "usage/usage_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "archive/shared_library.h"

namespace Qs {

namespace {

// libcurl, opened when a report is first handed over: the program starts without it and the network and
// security libraries it brings.
struct SCurl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

// Null when the library or one of its functions is missing, or its global set-up failed. The set-up is
// done once, before the first handle, on the thread of the first hand-over (libcurl sets up safely beside
// other threads since 7.84).
const SCurl* Curl() {
    static const SCurl* const curl = []() -> const SCurl* {
        static CSharedLibrary library(HANGREL_CURL_LIBRARY);
        static SCurl c;
        const bool bound = library.Bind(c.globalInit, "curl_global_init") &&
                           library.Bind(c.easyInit, "curl_easy_init") &&
                           library.Bind(c.easySetopt, "curl_easy_setopt") &&
                           library.Bind(c.easyPerform, "curl_easy_perform") &&
                           library.Bind(c.easyGetinfo, "curl_easy_getinfo") &&
                           library.Bind(c.easyCleanup, "curl_easy_cleanup") &&
                           library.Bind(c.slistAppend, "curl_slist_append") &&
                           library.Bind(c.slistFreeAll, "curl_slist_free_all");
        return bound && c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK ? &c : nullptr;
    }();
    return curl;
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
    void operator()(CURL* handle) const { Curl()->easyCleanup(handle); }
    void operator()(curl_slist* list) const { Curl()->slistFreeAll(list); }
};

}  // namespace

CHttpUsageTransport::CHttpUsageTransport(std::string address, SHttpTransportLimits limits)
    : m_address(std::move(address)), m_limits(limits) {}

bool CHttpUsageTransport::Send(const std::uint8_t* bytes, std::size_t size, const std::atomic<bool>& stop) {
    // The scheme is named: curl would otherwise guess one for a bare host name.
    const auto startsWith = [&](const char* scheme) {
        const std::string_view text(scheme);
        return m_address.size() > text.size() &&
               std::equal(text.begin(), text.end(), m_address.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    if (!bytes || size == 0 || stop.load()) return false;
    const SCurl* const lib = Curl();
    if (!lib) return false;  // kept for a later start, as when the collector cannot be reached
    std::unique_ptr<CURL, SCurlFree> curl(lib->easyInit());
    if (!curl) return false;
    std::unique_ptr<curl_slist, SCurlFree> headers(
        lib->slistAppend(nullptr, "Content-Type: application/octet-stream"));
    // Without an answer to "Expect: 100-continue" curl would wait a second before sending the body.
    if (headers) headers.reset(lib->slistAppend(headers.release(), "Expect:"));
    if (!headers) return false;

    CURL* h = curl.get();
    SAnswerBound answer{m_limits.answerBytes};
    bool set = lib->easySetopt(h, CURLOPT_URL, m_address.c_str()) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, m_limits.connectMilliseconds) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_TIMEOUT_MS, m_limits.totalMilliseconds) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_POST, 1L) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_POSTFIELDS, bytes) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size)) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_WRITEFUNCTION, DropAnswer) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_WRITEDATA, &answer) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_XFERINFOFUNCTION, CheckStop) == CURLE_OK &&
               lib->easySetopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop)) == CURLE_OK;
    if (!set || lib->easyPerform(h) != CURLE_OK) return false;
    long status = 0;
    if (lib->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
    return status >= 200 && status < 300;
}

}  // namespace Qs
