#pragma once
// The loading ring: the scene loader fills the foreground and writes the percentage.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class ProgressSpinner : public vx::Component {
public:
    vx::Ref<vx::Image> spinnerBackground;
    vx::Ref<vx::Image> spinnerForeground;
    vx::Ref<vx::Text> progressText;
};
