// Holds Wine's desktop open for a whole test session. Wine starts its desktop process for the
// first program that uses a window function (MessageBeep does) and ends it a few seconds after the
// last such program ends; each test would then wait for it to start again. This program connects
// to the desktop and waits until the session's wine server ends it.

#include <windows.h>

int main() {
  ::GetDesktopWindow();
  ::Sleep(INFINITE);
  return 0;
}
