/*
 * Turns an FFmpeg error code into readable text for messages.
 */
#include "platform/capture/FfmpegSupport.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tarnwick {

std::string averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

}  // namespace tarnwick
