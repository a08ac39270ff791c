// The run mode the command line selects.
#pragma once

enum SaverMode : int {
  Config = 0,          // no switch, or /c: the configuration dialog
  Preview = 1,         // /p <parent>: a still picture inside the parent window
  Full = 2,            // /s or any unlisted letter: full screen on every monitor
  Test = 3,            // /t: an ordinary captioned window
  ChangePassword = 4,  // /a <parent>: the system's saver-password change dialog
};
