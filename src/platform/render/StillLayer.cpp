// The still layer: a camera's picture of what does not change, kept with its depth.
#include <epoxy/gl.h>

#include "platform/render/RenderContext.h"

namespace vx::render {

void StillLayer::Release() {
    glDeleteFramebuffers(1, &fbo_);
    GLuint buffers[] = {color_, depth_};
    glDeleteRenderbuffers(2, buffers);
    *this = StillLayer();
}

bool StillLayer::Holds(uint64_t signature, int width, int height) const {
    return usable_ && fbo_ && signature_ != 0 && signature == signature_ && width == width_ &&
           height == height_;
}

bool StillLayer::Begin(int width, int height) {
    if (!usable_) return false;
    signature_ = 0;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (width != width_ || height != height_) {
        // The formats of the window's and the offscreen targets, so copies need no
        // conversion.
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);
        width_ = width;
        height_ = height;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        usable_ = false;
        return false;
    }
    return true;
}

bool StillLayer::CopyTo(GLname target, int x, int y) {
    if (!usable_ || !fbo_) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + width_, y + height_,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // A target whose depth format differs cannot take the copy: draw every frame whole.
    if (glGetError() != GL_NO_ERROR) {
        usable_ = false;
        signature_ = 0;
        return false;
    }
    return true;
}

}  // namespace vx::render
