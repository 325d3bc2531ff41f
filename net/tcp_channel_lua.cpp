// Script wrappers of TcpChannel (module Network): construction, Connect, Send, Tick, Receive, Close,
// IsConnected, the tag, host and port fields and the four callbacks, which the scripts set from Lua
// functions.
#include <string>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "net/net_lua.h"
#include "net/tcp_channel.h"

namespace net {
namespace {

using binding::CheckArgs;
using binding::LuaFunction;
using binding::Push;
using binding::Via;
using ChannelPtr = std::shared_ptr<TcpChannel>;
using Self = binding::Self<TcpChannel>;

TcpChannel* CheckChannel(lua_State* L) {
    return binding::CheckSelf<TcpChannel>(L);
}

// The callables the scripts' functions become; each keeps its function so the getter can give it back.
struct ScriptConnectFinish {
    LuaFunction fn;
    void operator()(bool ok) const { fn.Call(ok); }
};
struct ScriptNotify {
    LuaFunction fn;
    void operator()() const { fn.Call(); }
};
struct ScriptRevData {
    LuaFunction fn;
    void operator()(std::int32_t userID, std::int32_t msgID, std::int32_t roomID, std::int32_t requestID,
                    std::int32_t sequence, std::int32_t flag, std::int32_t apkVersion,
                    std::int32_t resVersion, std::int32_t dataVersion, const std::string& sessionID,
                    std::span<const std::uint8_t> data) const {
        // The body reaches Lua as a string of exactly its length.
        const std::string_view body(reinterpret_cast<const char*>(data.data()), data.size());
        fn.Call(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion,
                sessionID, body);
    }
};

LuaFunction CheckFunction(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx) && !lua_isfunction(L, idx))
        binding::RaiseArgError(L, idx, "function or nil");
    return LuaFunction::FromStack(L, idx);
}

template <class Callable, class F>
int PushSource(lua_State* L, const F& f) {
    const Callable* c = f.template target<Callable>();
    if (!c || !c->fn.Push(L)) lua_pushnil(L);
    return 1;
}

// New() or New(host, port, tag); a missing tag stays unset: it reads as nil and is not equal to "".
int New(lua_State* L) {
    ChannelPtr channel;
    if (lua_gettop(L) == 0) {
        channel = std::make_shared<TcpChannel>();
    } else {
        auto [host, port, tag] = CheckArgs<std::string, std::int32_t, std::optional<std::string>>(L);
        channel = std::make_shared<TcpChannel>(host, port, tag);
    }
    Push(L, channel);
    return 1;
}

int Connect(lua_State* L) {
    TcpChannel* self = CheckChannel(L);
    if (lua_gettop(L) >= 2) {
        auto [host, port] = CheckArgs<std::string, std::int32_t>(L, 2);
        self->Connect(host, port);
    } else {
        self->Connect();
    }
    return 0;
}

// Send(UserID, MsgID, RoomID, RequestID, SessionID, flag, sequence, apkVersion, resVersion, dataVersion,
// data)
int Send(lua_State* L) {
    using Int = std::int32_t;
    using Text = std::optional<std::string_view>;
    auto [self, userID, msgID, roomID, requestID, session, flag, sequence, apkVersion, resVersion,
          dataVersion, data] =
        CheckArgs<Self, Int, Int, Int, Int, Text, std::uint8_t, Int, Int, Int, Int, Text>(L);
    const std::span<const std::uint8_t> bytes =
        data ? std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size())
             : std::span<const std::uint8_t>();
    self->Send(userID, msgID, roomID, requestID, session, flag, sequence, apkVersion, resVersion, dataVersion,
               bytes);
    return 0;
}

int Tick(lua_State* L) {
    auto [self, deltaTime] = CheckArgs<Self, std::optional<float>>(L);
    self->Tick(deltaTime.value_or(0.0f));
    return 0;
}

int GetOnConnectFinish(lua_State* L) {
    return PushSource<ScriptConnectFinish>(L, CheckChannel(L)->OnConnectFinish);
}
int SetOnConnectFinish(lua_State* L) {
    auto [self, fn] = CheckArgs<Self, Via<&CheckFunction>>(L);
    self->OnConnectFinish = fn ? std::function<void(bool)>(ScriptConnectFinish{fn}) : nullptr;
    return 0;
}
int GetOnDisconnect(lua_State* L) {
    return PushSource<ScriptNotify>(L, CheckChannel(L)->OnDisconnect);
}
int SetOnDisconnect(lua_State* L) {
    auto [self, fn] = CheckArgs<Self, Via<&CheckFunction>>(L);
    self->OnDisconnect = fn ? std::function<void()>(ScriptNotify{fn}) : nullptr;
    return 0;
}
int GetOnChannelError(lua_State* L) {
    return PushSource<ScriptNotify>(L, CheckChannel(L)->OnChannelError);
}
int SetOnChannelError(lua_State* L) {
    auto [self, fn] = CheckArgs<Self, Via<&CheckFunction>>(L);
    self->OnChannelError = fn ? std::function<void()>(ScriptNotify{fn}) : nullptr;
    return 0;
}
int GetOnRevData(lua_State* L) {
    return PushSource<ScriptRevData>(L, CheckChannel(L)->OnRevData);
}
int SetOnRevData(lua_State* L) {
    auto [self, fn] = CheckArgs<Self, Via<&CheckFunction>>(L);
    self->OnRevData = fn ? TcpChannel::OnRevDataDelegate(ScriptRevData{fn}) : nullptr;
    return 0;
}

// OnRevDataDelegate(func, self): a function that calls func method-style, with self first.
int CallWithSelf(lua_State* L) {
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    for (int i = 1; i <= n; ++i) lua_pushvalue(L, i);
    lua_call(L, n + 1, 0);
    return 0;
}
int OnRevDataDelegate(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    if (lua_isnoneornil(L, 2)) {
        lua_pushvalue(L, 1);
        return 1;
    }
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, CallWithSelf, 2);
    return 1;
}

}  // namespace

void RegisterTcpChannelWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("Network");
    r.BeginClass<TcpChannel>("TcpChannel");
    r.RegFunction("New", New);
    r.RegFunction("Connect", Connect);
    r.RegFunction("Send", Send);
    r.RegFunction("Tick", Tick);
    r.Method<&TcpChannel::Receive>("Receive");
    r.Method<&TcpChannel::Close>("Close");
    r.RegFunction("OnRevDataDelegate", OnRevDataDelegate);
    r.Property<&TcpChannel::IsConnected>("IsConnected");
    // An unset tag or host (nil) stays unset; an unset tag differs from "".
    r.Property<&TcpChannel::tag>("tag");
    r.Property<&TcpChannel::host>("host");
    r.Property<&TcpChannel::port>("port");
    r.RegVar("OnConnectFinish", GetOnConnectFinish, SetOnConnectFinish);
    r.RegVar("OnDisconnect", GetOnDisconnect, SetOnDisconnect);
    r.RegVar("OnChannelError", GetOnChannelError, SetOnChannelError);
    r.RegVar("OnRevData", GetOnRevData, SetOnRevData);
    r.RegConstant("ConnectTimeout", TcpChannel::ConnectTimeout);
    r.EndClass();
    r.EndModule();
}

}  // namespace net
