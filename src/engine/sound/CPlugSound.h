#pragma once

#include "engine/core/Types.h"
#include "engine/core/nod/CMwId.h"
#include "engine/core/nod/CMwNodRef.h"
#include "engine/core/nod/CPlug.h"
#include "engine/resources/image/CPlugFileImg.h"
#include "engine/resources/sound/CPlugFileSnd.h"

// Sound resources: data holders the scene carries along; nothing in the
// simulation plays them.

class CPlugAudio : public CPlug {
public:
    CPlugAudio() = default;
    ~CPlugAudio() override = default;

    CMwId audioId;
};

class CPlugSound : public CPlugAudio {
public:
    enum EMode : u32 {
        Spatial = 2,
    };

    CPlugSound() = default;
    ~CPlugSound() override = default;

    CMwNodRef<CPlugFileSnd> fileSnd;
    EMode mode = Spatial;
    float volume = 0.5f;
    bool looping = true;
    bool continuous = true;
    float priority = 1.0f;
    float referenceDistance = 10.0f;
    float maximumOmnidirectionalDistance = 100000.0f;
    bool dopplerEnabled = true;
    float dopplerFactor = 1.0f;
    u32 soundKind = 0;
    u32 insideConeAngle = 360;
    u32 outsideConeAngle = 360;
    float coneOutsideAttenuation = 1.0f;
    float coneOutsideAttenuationHighFrequency = 1.0f;
    float directAttenuation = 1.0f;
    float directHighFrequencyAttenuation = 1.0f;
    float roomAttenuation = 1.0f;
    float roomHighFrequencyAttenuation = 1.0f;
    float rolloffFactor = 1.0f;
    float roomRolloffFactor = 1.0f;
    float airAbsorptionFactor = 1.0f;
};

// A sound with a picture: a video file, or a still image.
class CPlugSoundVideo : public CPlugSound {
public:
    CPlugSoundVideo() = default;
    ~CPlugSoundVideo() override = default;

    // A video file becomes the video (and the still image is dropped);
    // anything else becomes the still image (and the video is dropped).
    void SetImage(CPlugFileImg* image);
    CPlugFileImg* VideoFileImage() const { return videoFileImage_.Get(); }
    CPlugFileImg* StillImage() const { return stillImage_.Get(); }

private:
    CMwNodRef<CPlugFileImg> videoFileImage_;
    CMwNodRef<CPlugFileImg> stillImage_;
};
