// The state of one build run, shared by every interpreter instance that works during it,
// and the hooks through which the interpreter talks to the progress window.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quarvel {

// The group whose shop page is being built.
struct PageGroupInfo {
  long long Count = 0;
  std::string GroupPath;
};

struct RunState {
  bool XmlMode = false;         // XML escaping and the XML form of SHOPLOGO
  bool abortRequested = false;  // "Abbrechen" was pressed in the progress window
  long long pieceCount = 0;     // Emit calls since the run started
  long long nextPump = 100;     // the piece count at which events are let through next
  void resetPieces() {
    pieceCount = 0;
    nextPump = 100;
  }
  int ProductNumber = 0;        // 1-based article number in the product loop; 0 on detail pages
  int ProductIndex = 0;         // 0-based article index in the product loop
  bool NoPriceProduct = false;  // the product loop writes an article without a price
  bool ForceDetailPages = false;
  PageGroupInfo PageGroup;
  bool keywordsByGroup = false;  // content keywords go through the group's assignments
};

// The lines of the progress window the interpreter writes to; unset hooks do nothing.
struct BuildProgress {
  std::function<void(const std::string&)> setStatusLine;
  std::function<void(const std::string&)> setFileLine;
  std::function<void(long long)> setLineTotal;  // the piece count, every 100 pieces
};

// Thrown when a template or an included file cannot be read: the whole build run stops
// without a further message (the BuildLog already says why).
class BuildCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Erzeugung abgebrochen"; }
};

}  // namespace quarvel
