#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brimo::test {

/// A configuration server on an ephemeral loopback port, run on a background thread. It can be
/// taken down (nothing listens: connections are refused) and brought up again on the same port,
/// and told how to answer.
class ConfigPeer {
  public:
    enum class Answer {
        Document,     ///< 200 with the document
        Empty,        ///< 200 with an empty body
        Garbage,      ///< 200 with text that is no JSON
        ServerError,  ///< 500 with the document as its body
    };

    /// Picks the port and starts listening.
    ConfigPeer();
    ~ConfigPeer();

    void Up();
    void Down();

    void SetAnswer(Answer answer);
    void SetDocument(std::string document);

    int Port() const { return port_; }
    /// "http://127.0.0.1:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    int Requests() const { return requests_; }
    /// Query parameters of every request, in arrival order.
    std::vector<std::multimap<std::string, std::string>> Queries() const;

  private:
    void Listen();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    Answer answer_ = Answer::Document;
    std::string document_;
    std::vector<std::multimap<std::string, std::string>> queries_;
    std::atomic<int> requests_{0};
};

}  // namespace brimo::test
