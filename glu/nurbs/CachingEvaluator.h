// Base of both evaluator interfaces: recording support, which no evaluator
// of this system offers.
#ifndef KRVGL_NURBS_CACHINGEVALUATOR_H
#define KRVGL_NURBS_CACHINGEVALUATOR_H

namespace krvnurbs {

class CachingEvaluator {
public:
    enum ServiceMode { play, record, playAndRecord };
    virtual ~CachingEvaluator() = default;
    virtual int canRecord() { return 0; }
    virtual int canPlayAndRecord() { return 0; }
    virtual int createHandle(int) { return 0; }
    virtual void beginOutput(ServiceMode, int) {}
    virtual void endOutput() {}
    virtual void discardRecording(int) {}
    virtual void playRecording(int) {}
};

} // namespace krvnurbs

#endif
