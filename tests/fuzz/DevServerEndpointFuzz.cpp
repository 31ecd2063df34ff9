// Every path of the development server as a client on the loopback reaches it: the first byte
// picks the method and path, the lines after it give the device and package headers, the
// client clock and a path or query part, and the rest is the body. Every request gets an answer,
// never the "internal error" of a handler that threw, and the server goes on to the next one.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "devserver/RewardApi.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;

struct Endpoint {
    bool post;
    std::string path;  // "{}" takes the input's path part
};

std::vector<Endpoint> Endpoints() {
    std::vector<Endpoint> all;
    for (const std::string& p : brimo::devserver::RewardApi::paths())
        all.push_back({true, "/api/" + p});
    for (const char* p : {"/report/event", "/report/login", "/MusicError", "/admin/fault", "/{}"})
        all.push_back({true, p});
    for (const char* p : {"/config/{}/GameConfig.json", "/admin/players", "/admin/withdrawals",
                          "/admin/events?{}", "/admin/faults", "/admin/", "/{}"})
        all.push_back({false, p});
    return all;
}

// Header values without line breaks or NULs: what a client can send at all.
std::string HeaderValue(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return text;
}

std::string Escaped(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '=' || c == '&' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct Server {
    std::filesystem::path dir;
    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> client;
    std::vector<Endpoint> endpoints = Endpoints();

    Server() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brimo-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        DevServerOptions o;
        o.port = 0;
        o.dbPath = dir / "devserver.db";
        o.configDir = BRIMO_ASSETS_DIR "/Configs/GameConfig";
        o.seed = 1;
        o.clientClock = true;
        o.sleep = [](auto) {};
        o.log = [](const std::string&) {};
        server = std::make_unique<DevServer>(o);
        server->start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        client->set_read_timeout(10, 0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    static Server* s = new Server;
    if (size == 0) return 0;
    const Endpoint& endpoint = s->endpoints[data[0] % s->endpoints.size()];
    std::string rest(brimo::fuzz::Text(data + 1, size - 1));
    std::string fields[4];
    for (std::string& field : fields) {
        const auto end = rest.find('\n');
        if (end == std::string::npos) break;
        field = rest.substr(0, end);
        rest.erase(0, end + 1);
    }
    httplib::Headers headers{{"gamePackage", HeaderValue(fields[1])}};
    if (!fields[0].empty()) headers.emplace("deviceudid", HeaderValue(fields[0]));
    if (!fields[2].empty()) headers.emplace("X-Brimo-Clock", HeaderValue(fields[2]));
    std::string path = endpoint.path;
    if (const auto at = path.find("{}"); at != std::string::npos)
        path.replace(at, 2, Escaped(fields[3]));
    const httplib::Result res = endpoint.post
                                    ? s->client->Post(path, headers, rest, "application/json")
                                    : s->client->Get(path, headers);
    if (!res) std::abort();                                                   // no answer at all
    if (res->status == 500 && res->body == "internal error\n") std::abort();  // a handler threw
    // Faults armed through /admin/fault apply to one input only.
    for (auto fault : s->server->faults().active()) {
        fault.count = 0;
        s->server->faults().set(fault);
    }
    return 0;
}
