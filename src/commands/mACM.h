// The audio format command: the sound input's format chosen in the audio compression manager's
// chooser and set on the capture window.
#pragma once

#include "capture/mVFW.h"

class QWidget;

namespace tarnwick {

class AudioCompressionManager;
class MessageBoxes;

// Shows the chooser owned by `owner`, starting on the capture window's current format, and sets
// the confirmed format; its failures are shown here ("The sound server returned an error: " and
// the server's reason, "Could not set new audio format"); a cancelled chooser shows nothing.
void ChooseAudioFormat(QWidget* owner, CapHwnd capwnd, AudioCompressionManager& acm,
                       MessageBoxes& messages);

}  // namespace tarnwick
