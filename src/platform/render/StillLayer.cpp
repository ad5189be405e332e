// The still layer: a camera's picture of what does not change, kept with its depth.
#include <epoxy/gl.h>

#include "platform/render/RenderContext.h"

namespace vx::render {

namespace {

// Makes the three names once, with fbo standing for all of them, then gives the buffers new
// storage at each call. It leaves fbo bound, which Begin's completeness check of the frame target
// relies on.
void Allocate(GLname& fbo, GLname& color, GLname& depth, int width, int height) {
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The formats of the window's and the offscreen targets, so copies need no conversion.
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// Drains errors left by earlier calls, so the glGetError after a copy speaks of that copy alone.
// GL may hold several flags, hence the loop.
void ClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

// The reset also puts usable_ and copies_ back to their starting values, so a layer that had given
// up may try again.
void StillLayer::Release() {
    GLuint fbos[] = {fbo_, frameFbo_};
    glDeleteFramebuffers(2, fbos);
    GLuint buffers[] = {color_, depth_, frameColor_, frameDepth_};
    glDeleteRenderbuffers(4, buffers);
    *this = StillLayer();
}

// Signature 0 stands for no picture and never matches, even when the caller passes 0.
bool StillLayer::Holds(uint64_t signature, int width, int height) const {
    return usable_ && fbo_ && signature_ != 0 && signature == signature_ && width == width_ &&
           height == height_;
}

// Binds the layer for drawing the still scene anew. The old signature goes first, so a picture
// only partly drawn is not taken for a finished one.
bool StillLayer::Begin(int width, int height) {
    if (!usable_) return false;
    signature_ = 0;
    if (!fbo_ || width != width_ || height != height_) {
        // Once lost, copies_ stays off through later resizes. An incomplete frame target costs
        // only this faster path, while an incomplete main one turns off the whole layer.
        copies_ =
            copies_ && (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image"));
        if (copies_) {
            Allocate(frameFbo_, frameColor_, frameDepth_, width, height);
            copies_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        Allocate(fbo_, color_, depth_, width, height);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        usable_ = false;
        return false;
    }
    return true;
}

// Copies the still picture and its depth into the frame target, for the moving things to be drawn
// over. On false the framebuffer binding is unchanged and CopyTo remains as the other way.
bool StillLayer::BeginFrame() {
    if (!usable_ || !fbo_ || !copies_) return false;
    ClearErrors();
    glCopyImageSubData(color_, GL_RENDERBUFFER, 0, 0, 0, 0, frameColor_, GL_RENDERBUFFER, 0, 0, 0,
                       0, width_, height_, 1);
    glCopyImageSubData(depth_, GL_RENDERBUFFER, 0, 0, 0, 0, frameDepth_, GL_RENDERBUFFER, 0, 0, 0,
                       0, width_, height_, 1);
    if (glGetError() != GL_NO_ERROR) {
        copies_ = false;
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    return true;
}

// Only for a frame whose BeginFrame returned true. With depth, the target's depth format must
// match; GL also demands GL_NEAREST for depth and stencil.
void StillLayer::EndFrame(GLname target, int x, int y, bool withDepth) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(
        0, 0, width_, height_, x, y, x + width_, y + height_,
        GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0),
        GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

// Puts the still picture straight into the target, which is left bound even when the copy fails.
bool StillLayer::CopyTo(GLname target, int x, int y) {
    if (!usable_ || !fbo_) return false;
    ClearErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + width_, y + height_,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // A target whose depth format differs cannot take the copy: draw every frame whole.
    if (glGetError() != GL_NO_ERROR) {
        // Holds, Begin and BeginFrame all refuse from here on, until Release.
        usable_ = false;
        signature_ = 0;
        return false;
    }
    return true;
}

}  // namespace vx::render
