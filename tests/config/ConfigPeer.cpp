/*
 * Runs an httplib server on a loopback port so that tests fetch a configuration over real HTTP and
 * decide how the fetch ends. The request handler, the setters and Queries share one mutex, so a
 * new answer or document counts from the next request handled. The port, the recorded queries, the
 * counter and the chosen answer outlive the server object, which Up creates and Down destroys.
 */
#include "tests/config/ConfigPeer.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace brimo::test {

ConfigPeer::ConfigPeer() {
    Up();
}

ConfigPeer::~ConfigPeer() {
    Down();
}

void ConfigPeer::Up() {
    if (server_) return;
    server_ = std::make_unique<httplib::Server>();
    server_->set_keep_alive_max_count(1);  // lets stop() return at once
    server_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        ++requests_;
        queries_.emplace_back(req.params.begin(), req.params.end());
        switch (answer_) {
            case Answer::Document:
                res.set_content(document_, "application/json");
                break;
            case Answer::Empty:
                res.status = 200;
                break;
            case Answer::Garbage:
                res.set_content("<html>not a configuration", "text/html");
                break;
            case Answer::ServerError:
                res.status = 500;
                res.set_content(document_, "application/json");
                break;
        }
    });
    // Port 0 marks the first start. Later starts must get the same port back, because URLs handed
    // out earlier contain it.
    if (port_ == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else if (!server_->bind_to_port("127.0.0.1", port_)) {
        throw std::runtime_error("config peer: cannot listen again on its port");
    }
    if (port_ <= 0) throw std::runtime_error("config peer: no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the server runs is lost and leaves its thread in accept for good: Down
    // right after Up (a peer taken away at once) must find it running.
    for (int i = 0; i < 10000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) throw std::runtime_error("config peer: the server did not start");
}

void ConfigPeer::Down() {
    if (!server_) return;
    // The order matters: stop() makes listen_after_bind return, which lets join() finish, and only
    // then may the server that the thread was using be destroyed.
    server_->stop();
    thread_.join();
    server_.reset();
}

void ConfigPeer::SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void ConfigPeer::SetDocument(std::string document) {
    std::lock_guard lock(mutex_);
    document_ = std::move(document);
}

std::string ConfigPeer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::multimap<std::string, std::string>> ConfigPeer::Queries() const {
    // The copy is made under the lock, so a caller can walk it while further requests arrive.
    std::lock_guard lock(mutex_);
    return queries_;
}

}  // namespace brimo::test
