/*
 * Keeps a list of shared channels and looks them up by tag with a linear search. CreateChannel
 * searches before it adds, so asking again for a listed tag gives the same channel. Closing takes
 * a channel off the list first, and Tick walks the list by index because script callbacks can
 * change it during the pass.
 */
#include "net/network_manager.h"

#include <exception>

#include "engine/log.h"
#include "engine/time.h"

namespace net {

std::shared_ptr<TcpChannel> NetworkManager::Find(const std::optional<std::string>& tag) const {
    for (const auto& channel : tcpChannels)
        if (channel->tag == tag) return channel;
    return nullptr;
}

std::shared_ptr<TcpChannel> NetworkManager::CreateChannel(const std::string& host, std::int32_t port,
                                                          const std::optional<std::string>& tag) {
    if (auto existing = Find(tag)) return existing;
    auto channel = std::make_shared<TcpChannel>(host, port, tag);
    tcpChannels.push_back(channel);
    return channel;
}

void NetworkManager::Connect(const std::string& host, std::int32_t port, const std::optional<std::string>& tag) {
    if (auto channel = Find(tag)) channel->Connect(host, port);
}

void NetworkManager::Close(const std::optional<std::string>& tag) {
    for (auto it = tcpChannels.begin(); it != tcpChannels.end(); ++it) {
        if ((*it)->tag != tag) continue;
        const auto channel = *it;  // kept until it is closed
        tcpChannels.erase(it);
        channel->Close();
        return;
    }
}

void NetworkManager::CloseAll() {
    // The list is emptied before the first Close, and the local vector keeps the channels alive
    // until all are closed.
    const auto channels = std::move(tcpChannels);
    tcpChannels.clear();
    for (const auto& channel : channels) channel->Close();
}

void NetworkManager::Tick() {
    const auto deltaTime = static_cast<float>(engine::Time::unscaledDeltaTime());
    // The size is read again on each turn and no iterator is held, since a push_back from a
    // callback may move the vector's storage.
    for (std::size_t i = 0; i < tcpChannels.size(); ++i) {
        const auto channel = tcpChannels[i];  // a callback may remove it from the list
        try {
            channel->Tick(deltaTime);
        } catch (const std::exception& e) {
            // A failing script callback ends only its own channel's tick.
            engine::Debug::Log(std::string("Tcp Channel Callback Error: ") + e.what());
        }
    }
}

}  // namespace net
