#pragma once
// Runs the frame loop without a window: every frame advances both clocks by a fixed
// simulated frame, so runs repeat exactly and go as fast as the machine allows.
namespace vx {

class HeadlessHost {
public:
    explicit HeadlessHost(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}

    double frameSeconds() const { return frame_; }
    void SetFrameSeconds(double s) { frame_ = s > 0 ? s : frame_; }

    void RunFrames(long frames);
    // Frames until this much game time has passed. Game time stands still at time scale 0,
    // so the run gives up after maxRealSeconds of real time; false then.
    bool RunGameSeconds(double seconds, double maxRealSeconds = 600.0);
    void RunRealSeconds(double seconds);
    // Frames until pred() holds or maxRealSeconds pass; true when it held.
    template <class Pred>
    bool RunUntil(Pred pred, double maxRealSeconds) {
        long frames = FramesFor(maxRealSeconds);
        for (long i = 0; i < frames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    long framesRun() const { return framesRun_; }

private:
    void Step();
    long FramesFor(double realSeconds) const;
    double frame_;
    long framesRun_ = 0;
};

}  // namespace vx
