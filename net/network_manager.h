// The channel registry: the manager that holds the channels the scripts open through it, finds them
// by tag, ticks each once per frame and closes them all, without callbacks, when it is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base.h"
#include "net/tcp_channel.h"

namespace net {

class NetworkManager : public core::Manager {
  public:
    void Start() override {}  // the list exists from construction, so calls before the first frame work
    void Update() override { Tick(); }
    void OnDestroy() override { CloseAll(); }

    // The tag's channel when there is one (host and port unchanged), else a new unconnected one.
    std::shared_ptr<TcpChannel> CreateChannel(const std::string& host, std::int32_t port,
                                              const std::optional<std::string>& tag);
    // The tag's channel connects to host:port (its stored host and port stay); no channel, nothing.
    void Connect(const std::string& host, std::int32_t port, const std::optional<std::string>& tag);
    // Closes the tag's channel without callbacks and forgets it.
    void Close(const std::optional<std::string>& tag);
    void CloseAll();
    // Ticks every channel once, including channels a callback creates during the pass.
    void Tick();

    const std::vector<std::shared_ptr<TcpChannel>>& channels() const { return tcpChannels; }

  private:
    std::shared_ptr<TcpChannel> Find(const std::optional<std::string>& tag) const;

    std::vector<std::shared_ptr<TcpChannel>> tcpChannels;
};

}  // namespace net
