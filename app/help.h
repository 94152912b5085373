// The help file beside the executable (HTML), opened in the desktop's browser.
#pragma once

#include <string>

namespace quarvel {

inline constexpr const char* HelpFileName = "quarvel-hilfe.html";

// Assigned when the main window is first shown; every window's help uses it.
void setHelpFile(const std::string& path);
const std::string& helpFile();
// The web address opened for a topic: the file with the topic as its anchor.
std::string helpTopicUrl(const std::string& topic);
// Open the help at a topic ("HelpContents1") or at its index; false when nothing
// could be opened.
bool showHelpTopic(const std::string& topic);
bool showHelpIndex();

}  // namespace quarvel
