#pragma once

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace brimo::test {

/// A server on an ephemeral loopback port that records every POST and answers "ok".
class PostPeer {
  public:
    struct Post {
        std::string path, body, contentType;
    };

    PostPeer() {
        server_.set_keep_alive_max_count(1);
        server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            posts_.push_back({req.path, req.body, req.get_header_value("Content-Type")});
            res.set_content("ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("post peer: no port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the accept loop runs would be missed and the join would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PostPeer() {
        server_.stop();
        thread_.join();
    }
    PostPeer(const PostPeer&) = delete;
    PostPeer& operator=(const PostPeer&) = delete;

    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    /// Waits (up to 5 s) until `count` posts have arrived; returns what arrived.
    std::vector<Post> WaitFor(std::size_t count) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (auto posts = Posts(); posts.size() >= count) return posts;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Posts();
    }
    std::vector<Post> Posts() const {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    /// The "eventName" of every JSON body posted to "/report/event", in arrival order.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const Post& p : Posts())
            if (p.path == "/report/event")
                names.push_back(nlohmann::json::parse(p.body).value("eventName", "?"));
        return names;
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Post> posts_;
};

}  // namespace brimo::test
