/*
 * Records log messages from Awake to OnDestroy and draws one view on each OnGUI call. The value of
 * currentView picks the view: the log list, the information screen or an added page. Toolbar
 * buttons only change that value, so the new view appears at the next OnGUI. CreateFromResource
 * assembles the object that carries the viewer, creating each component by its registered name.
 */
#include "engine/log_viewer.h"

#include <fstream>

#include "engine/application.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/screen.h"

namespace engine {

const std::vector<std::string>& LogViewer::ResourceComponents() {
    static const std::vector<std::string> components = {"LogViewer", "ReporterLuaInputMessageReceiver"};
    return components;
}

GameObject* LogViewer::CreateFromResource() {
    // Registration comes before the loop, which looks the viewer up by name; the check keeps a
    // second call from registering it again.
    if (!ComponentTypes::Contains("LogViewer")) ComponentTypes::Register<LogViewer>("LogViewer");
    GameObject* object = GameObject::Create(kObjectName);
    DontDestroyOnLoad(object);
    for (const auto& type : ResourceComponents()) {
        if (!ComponentTypes::Create(type, *object))
            Debug::LogWarning("LogViewer resource: no component type named '" + type + "'");
    }
    return object;
}

int LogViewer::AddPage(Page page) {
    pages_.push_back(std::move(page));
    // The first page added gets 4 + 1 - 1 = 4, the second 5; OnGUI subtracts kFirstPageView to get
    // back to the index.
    return kFirstPageView + static_cast<int>(pages_.size()) - 1;
}

void LogViewer::Awake() {
    // The callback captures this, so OnDestroy has to remove it before the viewer goes away.
    callback_ =
        Logger::AddCallback([this](const std::string& message, const std::string& stack, LogType type) {
            // At 1000 entries the oldest makes room, so the list holds the latest messages and
            // memory stays bounded.
            if (entries_.size() == kMaxEntries) entries_.pop_front();
            entries_.push_back({message, stack, type});
        });
}

void LogViewer::OnDestroy() {
    Logger::RemoveCallback(callback_);
}

GuiRect LogViewer::screenRect() const {
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void LogViewer::OnGUI() {
    // With two pages, views 4 and 5 are drawn here; a view of 6 falls through to the default case,
    // which returns to the log.
    if (currentView >= kFirstPageView && currentView < kFirstPageView + static_cast<int>(pages_.size())) {
        pages_[static_cast<std::size_t>(currentView - kFirstPageView)].draw();
        return;
    }
    switch (currentView) {
        case Info:
        case Snapshot:
        case Help:
            DrawInfo();
            break;
        default:
            currentView = Logs;
            DrawLogs();
            break;
    }
}

void LogViewer::DrawToolbar() {
    GUILayout::BeginHorizontal();
    if (GUILayout::Button(clearContent, barStyle, size * 2, size * 2)) entries_.clear();
    if (GUILayout::Button(infoContent, barStyle, size * 2, size * 2)) currentView = Info;
    if (GUILayout::Button(saveLogsContent, barStyle, size * 2, size * 2)) SaveLogs();
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (GUILayout::Button(pages_[i].button, barStyle, size * 2, size * 2))
            currentView = kFirstPageView + static_cast<int>(i);
    GUILayout::EndHorizontal();
}

void LogViewer::DrawLogs() {
    GUILayout::BeginArea(screenRect());
    GUILayout::BeginVertical();
    // The toolbar runs before the entries are listed, so a press on Clear already empties the list
    // in this pass.
    DrawToolbar();
    for (const auto& e : entries_) GUILayout::Label(std::string(LogTypeName(e.type)) + ": " + e.message);
    GUILayout::EndVertical();
    GUILayout::EndArea();
}

void LogViewer::DrawInfo() {
    GUILayout::BeginArea(screenRect());
    GUILayout::BeginVertical();
    GUILayout::Label("Platform: " + std::string(RuntimePlatformName(Application::platform())));
    GUILayout::Label("Version: " + Application::version());
    GUILayout::Label("Screen: " + std::to_string(Screen::width()) + " x " + std::to_string(Screen::height()));
    if (GUILayout::Button("Back", size * 2, size * 2)) currentView = Logs;
    GUILayout::EndVertical();
    GUILayout::EndArea();
}

void LogViewer::SaveLogs() {
    std::string path = Application::persistentDataPath() + "/" + kSaveFileName;
    // Each save replaces the previous file, and binary mode keeps line ends as a bare newline on
    // every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& e : entries_) {
        out << LogTypeName(e.type) << ": " << e.message << '\n';
        if (!e.stackTrace.empty()) out << e.stackTrace << '\n';
    }
    // Stream errors stick, so this one test covers a failed open as well as failed writes. The
    // warning itself becomes a new entry, which is why it must come after the loop over the
    // entries.
    if (!out) Debug::LogWarning("LogViewer: cannot save the logs to " + path);
}

}  // namespace engine
