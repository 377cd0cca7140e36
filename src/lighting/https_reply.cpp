#include "lighting/https_reply.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/gzip.hpp"

namespace vellora::lighting {
namespace {

using TimePoint = CookieJar::TimePoint;

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lower(c);
    }
    return out;
}

bool same_ascii_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// The path of a request target, its query left out.
std::string_view target_path(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// Where a cookie without a usable Path attribute applies: the request's directory.
std::string default_cookie_path(std::string_view target) {
    const std::string_view path = target_path(target);
    if (path.empty() || path[0] != '/') {
        return "/";
    }
    const auto last = path.rfind('/');
    return last == 0 ? std::string("/") : std::string(path.substr(0, last));
}

bool domain_matches(std::string_view host, std::string_view domain) {
    if (host == domain) {
        return true;
    }
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool path_matches(std::string_view request_path, std::string_view cookie_path) {
    if (!request_path.starts_with(cookie_path)) {
        return false;
    }
    return request_path.size() == cookie_path.size() || cookie_path.ends_with('/') ||
           request_path[cookie_path.size()] == '/';
}

std::optional<int> small_number(std::string_view digits) {
    int value = 0;
    if (digits.empty() || digits.size() > 4) {
        return std::nullopt;
    }
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// The cookie date forms servers send ("Wed, 21 Oct 2015 07:28:00 GMT", "21-Oct-15 …"): the
// tokens are read for a time of day, a day of the month, a month name and a year, in any order.
std::optional<TimePoint> parse_cookie_date(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    std::optional<std::array<int, 3>> time;
    std::optional<int> day, month, year;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto is_token_char = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                   c == ':';
        };
        while (at < text.size() && !is_token_char(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && is_token_char(text[at])) {
            ++at;
        }
        const std::string_view token = text.substr(start, at - start);
        if (token.empty()) {
            break;
        }
        if (!time && token.find(':') != std::string_view::npos) {
            const auto c1 = token.find(':');
            const auto c2 = token.find(':', c1 + 1);
            const auto h = small_number(token.substr(0, c1));
            const auto m = small_number(token.substr(
                c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1));
            const auto s = c2 == std::string_view::npos ? std::optional<int>()
                                                        : small_number(token.substr(c2 + 1));
            if (h && m && s) {
                time = std::array<int, 3>{*h, *m, *s};
            }
            continue;
        }
        if (const auto n = small_number(token)) {
            if (!day && token.size() <= 2) {
                day = *n;
            } else if (!year && token.size() >= 2) {
                year = *n;
            }
            continue;
        }
        if (!month && token.size() >= 3) {
            const std::string prefix = lower_ascii(token.substr(0, 3));
            for (std::size_t i = 0; i < kMonths.size(); ++i) {
                if (prefix == kMonths[i]) {
                    month = static_cast<int>(i) + 1;
                }
            }
        }
    }
    if (!time || !day || !month || !year) {
        return std::nullopt;
    }
    int y = *year;
    if (y >= 70 && y <= 99) {
        y += 1900;
    } else if (y >= 0 && y <= 69) {
        y += 2000;
    }
    if (*day < 1 || *day > 31 || y < 1601 || (*time)[0] > 23 || (*time)[1] > 59 ||
        (*time)[2] > 59) {
        return std::nullopt;
    }
    const std::int64_t seconds =
        days_from_civil(y, *month, *day) * 86400 + (*time)[0] * 3600 + (*time)[1] * 60 + (*time)[2];
    return TimePoint(
        std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(seconds)));
}

}  // namespace

void CookieJar::take(std::string_view host, std::string_view path, std::string_view set_cookie,
                     TimePoint now) {
    const auto semicolon = set_cookie.find(';');
    const std::string_view pair = set_cookie.substr(0, semicolon);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    Cookie cookie;
    cookie.name = std::string(trim(pair.substr(0, equals)));
    if (cookie.name.empty()) {
        return;
    }
    cookie.value = SecretBuffer(trim(pair.substr(equals + 1)));
    const std::string request_host = lower_ascii(host);
    cookie.domain = request_host;
    cookie.path = default_cookie_path(path);

    std::optional<std::int64_t> max_age;
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : set_cookie.substr(semicolon + 1);
    while (!attributes.empty()) {
        const auto end = attributes.find(';');
        const std::string_view attribute = attributes.substr(0, end);
        attributes =
            end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
        const auto eq = attribute.find('=');
        const std::string_view name = trim(attribute.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : trim(attribute.substr(eq + 1));
        if (same_ascii_text(name, "domain") && !value.empty()) {
            std::string domain = lower_ascii(value.starts_with('.') ? value.substr(1) : value);
            if (domain.empty()) {
                continue;
            }
            if (!domain_matches(request_host, domain)) {
                return;  // a cookie for someone else's domain
            }
            cookie.domain = std::move(domain);
            cookie.host_only = false;
        } else if (same_ascii_text(name, "path") && value.starts_with('/')) {
            cookie.path = std::string(value);
        } else if (same_ascii_text(name, "max-age") && !value.empty()) {
            std::int64_t seconds = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (r.ptr == value.data() + value.size()) {
                if (r.ec == std::errc::result_out_of_range) {
                    seconds = value.starts_with('-') ? -1 : std::int64_t{1} << 40;
                } else if (r.ec != std::errc()) {
                    continue;
                }
                max_age = seconds;
            }
        } else if (same_ascii_text(name, "expires")) {
            if (const auto when = parse_cookie_date(value)) {
                cookie.expires = *when;
            }
        }
    }
    if (max_age) {
        // A far-off Max-Age is kept as "never within this session" rather than overflowing.
        cookie.expires = *max_age <= 0 ? TimePoint::min()
                                       : now + std::chrono::seconds(std::min<std::int64_t>(
                                                   *max_age, std::int64_t{1} << 31));
    }

    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    const bool expired = cookie.expires && *cookie.expires <= now;
    if (same != cookies_.end()) {
        if (expired) {
            cookies_.erase(same);
        } else {
            *same = std::move(cookie);
        }
        return;
    }
    if (!expired && cookies_.size() < kMaxSessionCookies) {
        cookies_.push_back(std::move(cookie));
    }
}

SecretBuffer CookieJar::cookie_header(std::string_view host, std::string_view path,
                                      TimePoint now) const {
    const std::string request_host = lower_ascii(host);
    const std::string_view request_path = target_path(path);
    std::vector<const Cookie*> chosen;
    for (const Cookie& c : cookies_) {
        const bool host_ok =
            c.host_only ? request_host == c.domain : domain_matches(request_host, c.domain);
        if (host_ok && path_matches(request_path, c.path) && (!c.expires || *c.expires > now)) {
            chosen.push_back(&c);
        }
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const Cookie* a, const Cookie* b) {
        return a->path.size() > b->path.size();
    });
    SecretWriter text(256);
    for (const Cookie* c : chosen) {
        if (text.size() > 0) {
            text.append("; ");
        }
        text.append(c->name);
        text.append("=");
        text.append(c->value.view());
    }
    return text.to_buffer();
}

std::vector<HttpHeader> wire_headers(const HttpsRequest& request, const CookieJar* jar,
                                     CookieJar::TimePoint now) {
    std::vector<HttpHeader> headers = request.headers;
    if (request.decompress) {
        headers.push_back({"Accept-Encoding", SecretBuffer(std::string_view("gzip, deflate"))});
    }
    if (jar == nullptr) {
        return headers;
    }
    SecretBuffer stored = jar->cookie_header(request.host, request.path, now);
    if (stored.empty()) {
        return headers;
    }
    auto own = std::find_if(headers.begin(), headers.end(),
                            [](const HttpHeader& h) { return same_ascii_text(h.name, "Cookie"); });
    if (own == headers.end()) {
        headers.push_back({"Cookie", std::move(stored)});
        return headers;
    }
    // The request's own pairs are sent as they are; stored cookies only add names it lacks.
    std::vector<std::string_view> own_names;
    for (std::string_view rest = own->value.view(); !rest.empty();) {
        const auto end = rest.find(';');
        own_names.push_back(trim(rest.substr(0, end).substr(0, rest.substr(0, end).find('='))));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    SecretWriter merged(own->value.size() + stored.size() + 8);
    merged.append(own->value.view());
    for (std::string_view rest = stored.view(); !rest.empty();) {
        const auto end = rest.find("; ");
        const std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        const std::string_view name = pair.substr(0, pair.find('='));
        if (std::find(own_names.begin(), own_names.end(), name) == own_names.end()) {
            merged.append("; ");
            merged.append(pair);
        }
    }
    own->value = merged.to_buffer();
    return headers;
}

Result<void> HttpBodyCollector::add(ByteView piece) {
    if (piece.size() > kMaxHttpBody - block_.size()) {
        block_.wipe();
        return Error(kEFail, "response body too large");
    }
    block_.append(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
    return {};
}

SecretBuffer HttpBodyCollector::take() {
    SecretBuffer out = block_.to_buffer();
    block_.wipe();
    return out;
}

Result<HttpsReply> finish_https_reply(const HttpsRequest& request, std::uint32_t status,
                                      std::string_view header_block, SecretBuffer body,
                                      CookieJar* jar, CookieJar::TimePoint now) {
    if (body.size() > kMaxHttpBody) {
        return Error(kEFail, "response body too large");
    }
    HttpsReply reply;
    reply.status = status;
    std::string_view encoding;
    std::size_t set_cookies = 0;
    bool first_line = true;
    for (std::string_view rest = header_block; !rest.empty();) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const bool status_line = first_line && line.starts_with("HTTP/");
        first_line = false;
        const auto colon = line.find(':');
        if (status_line || colon == std::string_view::npos) {
            continue;
        }
        const std::string_view name = trim(line.substr(0, colon));
        const std::string_view value = trim(line.substr(colon + 1));
        if (same_ascii_text(name, "Set-Cookie")) {
            if (value.empty() || set_cookies == kMaxSetCookies) {
                continue;
            }
            ++set_cookies;
            if (jar != nullptr) {
                jar->take(request.host, request.path, value, now);
            }
            if (request.read_headers) {
                reply.cookies.emplace_back(value);
            }
        } else if (same_ascii_text(name, "Location")) {
            if (request.read_headers && !reply.location && !value.empty()) {
                reply.location = SecretBuffer(value);
            }
        } else if (same_ascii_text(name, "Content-Encoding")) {
            encoding = value;
        }
    }

    const bool encoded = same_ascii_text(encoding, "gzip") || same_ascii_text(encoding, "x-gzip") ||
                         same_ascii_text(encoding, "deflate");
    if (request.decompress && encoded && !body.empty()) {
        auto decoded = inflate_data(ByteView(body.data(), body.size()), kMaxHttpBody);
        body.clear();
        if (!decoded) {
            return Error(kEFail, "response body does not decode: " + decoded.error().message());
        }
        reply.body = SecretBuffer(*decoded);
        secure_zero(decoded->data(), decoded->size());
    } else {
        reply.body = std::move(body);
    }
    return reply;
}

}  // namespace vellora::lighting
