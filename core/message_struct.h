// The record of the update flow's messages: a code and its parameters, which the loading module and the
// scripts pass around.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

namespace core {

class MessageStruct {
  public:
    enum class Message : std::int32_t {
        None = 0,
        CheckClientVersionFailed = 1,
        CheckVersion = 2,
        CheckVersionFailed = 3,
        Download = 4,
        DownloadSucc = 5,
        DownloadUseMobileData = 6,
        DownloadUseWifi = 7,
        DownloadFailed = 8,
        ZipError = 9,
        Unzip = 10,
        UnzipFailed = 11,
        Finish = 12,
        UpdateClient = 13,
        RestartClient = 14,
        RequestFailed = 15,
        CopyFailed = 16,
        Copy = 17,
        CopySucc = 18,
    };

    // The parameters: an array of objects, or null.
    using Params = std::shared_ptr<std::vector<std::any>>;

    MessageStruct(Message code, Params parameters) : e(code), param(std::move(parameters)) {}
    explicit MessageStruct(Params parameters) : param(std::move(parameters)) {}
    virtual ~MessageStruct() = default;

    // The object itself when it holds a MessageStruct (of any derived kind, held by its base pointer),
    // else null.
    static std::shared_ptr<MessageStruct> ConvertToObj(const std::any& object);

    Message e = Message::None;
    Params param;
};

}  // namespace core
