#pragma once
// The messages window: the program's one text channel. The command processor and the engine write
// their lines here; the window front end, the terminal front end and the tests each provide one.

#include <string>
#include <vector>

namespace qvx {

class MessagesWindow {
 public:
  virtual ~MessagesWindow() = default;

  virtual void Clear() = 0;
  virtual void Append(const std::string& line) = 0;
  virtual int LineCount() const = 0;
  // The last line; empty when there is none.
  virtual std::string LastLine() const = 0;
  // Replaces the last line (appends one when there is none).
  virtual void ReplaceLastLine(const std::string& line) = 0;
  // Makes the window visible and brings it to the front; an open window stays open.
  virtual void Show() = 0;
  // Closes the window; its lines stay.
  virtual void Hide() = 0;

 protected:
  MessagesWindow() = default;
  MessagesWindow(const MessagesWindow&) = default;
  MessagesWindow& operator=(const MessagesWindow&) = default;
};

// A messages window that only keeps its lines: what tests inspect.
class InMemoryMessagesWindow final : public MessagesWindow {
 public:
  void Clear() override { lines_.clear(); }
  void Append(const std::string& line) override { lines_.push_back(line); }
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  std::string LastLine() const override { return lines_.empty() ? std::string() : lines_.back(); }
  void ReplaceLastLine(const std::string& line) override;
  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }

  const std::vector<std::string>& lines() const { return lines_; }
  bool visible() const { return visible_; }

 private:
  std::vector<std::string> lines_{std::string()};  // a new window holds one empty line
  bool visible_ = false;
};

}  // namespace qvx
