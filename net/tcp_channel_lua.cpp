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

// Returns a raw pointer that the wrappers use only during the call. It serves the getters, which
// need nothing but self, and Connect, whose other arguments depend on how many were passed.
TcpChannel* CheckChannel(lua_State* L) {
    return binding::CheckSelf<TcpChannel>(L);
}

// The callables the scripts' functions become; each keeps its function so the getter can give it back.
struct ScriptConnectFinish {
    LuaFunction fn;
    void operator()(bool ok) const { fn.Call(ok); }
};
// Shared by OnDisconnect and OnChannelError, whose signatures are the same. The getters stay
// distinct because each one looks into its own field of the channel.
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
        // The argument order here is what the script function sees, so it has to follow
        // OnRevDataDelegate: sequence comes before flag, the reverse of Send. body only views the
        // received bytes and must not be kept past this call.
        fn.Call(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion,
                sessionID, body);
    }
};

// Argument check for the four callback setters, plugged into CheckArgs through Via. Nil or an
// absent argument is accepted because that is how a script clears a callback; the setters then
// test the result to tell the two cases apart.
LuaFunction CheckFunction(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx) && !lua_isfunction(L, idx))
        binding::RaiseArgError(L, idx, "function or nil");
    return LuaFunction::FromStack(L, idx);
}

// Gives a script back the function it stored. target<Callable>() finds the callable only when its
// type is exactly Callable, so the type named by a getter must be the one its setter wraps.
template <class Callable, class F>
int PushSource(lua_State* L, const F& f) {
    const Callable* c = f.template target<Callable>();
    // An empty callback, or one the host set from C++ with another callable type, yields a null
    // target and reads as nil. The nil is also pushed when Push reports failure, so there is one
    // result to return in either case.
    if (!c || !c->fn.Push(L)) lua_pushnil(L);
    return 1;
}

// New() or New(host, port, tag); a missing tag stays unset: it reads as nil and is not equal to "".
int New(lua_State* L) {
    // TcpChannel derives from enable_shared_from_this, so it is created under a shared_ptr from
    // the start and the script receives a share of that ownership.
    ChannelPtr channel;
    // The choice goes by argument count, not by value: New(nil) has a top of 1 and takes the
    // checked branch, where only the tag is optional.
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
    // The count includes self. channel:Connect() has a top of 1 and uses the stored host and port;
    // channel:Connect(h, p) has a top of 3. An explicit nil host still counts as an argument, so
    // it does not select the stored one.
    if (lua_gettop(L) >= 2) {
        // Checking starts at index 2 because CheckChannel has already handled self at index 1.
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
    // The type list must stay in step with the names on the left: four Ints, the session id, the
    // flag as a byte, then four more Ints and the body. Swapping flag and sequence would change
    // which value is limited to a byte.
    auto [self, userID, msgID, roomID, requestID, session, flag, sequence, apkVersion, resVersion,
          dataVersion, data] =
        CheckArgs<Self, Int, Int, Int, Int, Text, std::uint8_t, Int, Int, Int, Int, Text>(L);
    // A nil body and an empty string both reach the channel as a span of length 0. The length
    // comes from the Lua string and not from a terminator, so zero bytes inside the body are kept.
    const std::span<const std::uint8_t> bytes =
        data ? std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size())
             : std::span<const std::uint8_t>();
    // session is passed on still optional, because a missing id is refused by TcpChannel::Send
    // itself.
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
    // Nil must become an empty std::function. Wrapping an empty fn in ScriptConnectFinish instead
    // would give a std::function that tests as set although there is no script function behind it.
    // The other three setters follow the same rule.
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
    // Taken before anything is pushed, since each push raises the top. For a received message n is
    // 11, and func is called with 12 arguments: self and then the 11.
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    for (int i = 1; i <= n; ++i) lua_pushvalue(L, i);
    // Asks for no results, so whatever func returns is dropped.
    lua_call(L, n + 1, 0);
    return 0;
}
// func is expected at index 1, so this is called with a dot; a colon call would put the class
// there and fail the type check.
int OnRevDataDelegate(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    if (lua_isnoneornil(L, 2)) {
        // Without self the very same function is returned, so reading the callback later gives
        // back func. With self a new closure is made on each call, and that closure is what the
        // getter returns.
        lua_pushvalue(L, 1);
        return 1;
    }
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    // Pops both values into the closure: func becomes upvalue 1 and self upvalue 2, the positions
    // CallWithSelf reads.
    lua_pushcclosure(L, CallWithSelf, 2);
    return 1;
}

}  // namespace

// Descriptions for the script API reference. Send's arguments and OnRevData's differ in order: Send takes
// the session id fifth and flag before sequence, OnRevData gives sequence before flag and the session id
// tenth.
using Doc = binding::LuaApiMemberDoc;
// The names match those registered in RegisterTcpChannelWrappers, so a member added or renamed
// there needs its entry here. Members with a handwritten wrapper spell out their signature; those
// registered straight from a C++ member or constant give only a text.
const binding::LuaApiClassDoc kTcpChannelDocs[] = {
    {"Network.TcpChannel",
     "One connection to the game server: an asynchronous connect watched for ConnectTimeout seconds, a "
     "queue of outgoing frames, one receive outstanding, and a call of OnRevData for each message "
     "received. Everything but the socket's completions happens in Tick, on the main thread; a channel "
     "made here is ticked by the script, one made by the NetworkManager by the manager.",
     {
         Doc::Constructor("New", "(host: string?, port: integer?, tag: string?) -> Network.TcpChannel",
                          "A stopped channel of the host, port and tag; without arguments all three are "
                          "unset."),
         Doc::Method("Connect", "(host: string?, port: integer?)",
                     "Starts connecting to host:port (not stored), or without arguments to the stored "
                     "host and port; nothing unless stopped. An error when the host is unset or cannot be "
                     "resolved or the port is outside 0..65535. OnConnectFinish tells the outcome."),
         Doc::Method("Send",
                     "(UserID: integer, MsgID: integer, RoomID: integer, RequestID: integer, SessionID: "
                     "string, flag: integer, sequence: integer, apkVersion: integer, resVersion: integer, "
                     "dataVersion: integer, data: string?)",
                     "Queues one message (also while connecting) of the header fields, flag a byte "
                     "0..255, and the body's bytes (nil: none), each sent as given (flag bit 0 tells the "
                     "server the body is gzipped). Nothing before Connect or after Close; an error for a "
                     "missing or too long SessionID."),
         Doc::Method("Tick", "(deltaTime: number?)",
                     "Handles what the socket did, keeps one send and one receive going and delivers the "
                     "messages received (the time is not used)."),
         {"Receive", "Delivers the messages already received to OnRevData."},
         {"Close", "Stops the channel without any callback; it can connect again later."},
         Doc::Function("OnRevDataDelegate", "(func: function, self: table?) -> function",
                       "A function for OnRevData that calls func with self first (method-style), or func "
                       "itself without self."),
         {"IsConnected", "Whether the connection is established."},
         {"tag", "The channel's name, by which the NetworkManager finds it; unset (nil) differs from \"\"."},
         {"host", "The host name or address that Connect without arguments uses; nil while unset."},
         {"port", "The port that Connect without arguments uses."},
         Doc::Callback("OnConnectFinish", "function(ok: boolean)",
                       "Called with the outcome of each connect attempt (false when it is refused or no "
                       "answer comes within ConnectTimeout seconds)."),
         Doc::Callback("OnDisconnect", "function()",
                       "Called when an established connection is lost (an error or the server's close), "
                       "not on Close."),
         Doc::Callback("OnChannelError", "function()", "Settable; nothing calls it."),
         Doc::Callback("OnRevData",
                       "function(userID: integer, msgID: integer, roomID: integer, requestID: integer, "
                       "sequence: integer, flag: integer, apkVersion: integer, resVersion: integer, "
                       "dataVersion: integer, sessionID: string, data: string)",
                       "Called once for each message received, with its header fields and its body "
                       "(gunzipped when flag bit 0 is set) as a string of exactly its length."),
         {"ConnectTimeout", "How many seconds a connect attempt may take."},
     }},
};

// Begin and End calls nest, class inside module, and the members must be registered between
// BeginClass and EndClass.
void RegisterTcpChannelWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kTcpChannelDocs);
    r.BeginModule("Network");
    r.BeginClass<TcpChannel>("TcpChannel");
    r.RegFunction("New", New);
    r.RegFunction("Connect", Connect);
    r.RegFunction("Send", Send);
    r.RegFunction("Tick", Tick);
    // Receive and Close take no arguments and bind directly. Tick has its own wrapper because a
    // member pointer does not carry the default value of deltaTime.
    r.Method<&TcpChannel::Receive>("Receive");
    r.Method<&TcpChannel::Close>("Close");
    r.RegFunction("OnRevDataDelegate", OnRevDataDelegate);
    // Registered as a property, so scripts read channel.IsConnected without calling it.
    r.Property<&TcpChannel::IsConnected>("IsConnected");
    // An unset tag or host (nil) stays unset; an unset tag differs from "".
    r.Property<&TcpChannel::tag>("tag");
    r.Property<&TcpChannel::host>("host");
    r.Property<&TcpChannel::port>("port");
    r.RegVar("OnConnectFinish", GetOnConnectFinish, SetOnConnectFinish);
    r.RegVar("OnDisconnect", GetOnDisconnect, SetOnDisconnect);
    r.RegVar("OnChannelError", GetOnChannelError, SetOnChannelError);
    r.RegVar("OnRevData", GetOnRevData, SetOnRevData);
    // The constant 5, in seconds. It does not follow SetConnectWatch, so a channel given another
    // wait still shows 5 here.
    r.RegConstant("ConnectTimeout", TcpChannel::ConnectTimeout);
    r.EndClass();
    r.EndModule();
}

}  // namespace net
