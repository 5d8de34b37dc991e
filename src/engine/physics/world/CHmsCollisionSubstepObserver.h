#pragma once

class CHmsCorpus;

// Told before and after every collision substep of a corpus with active
// dynamics; dt is the substep's duration in seconds.
class CHmsCollisionSubstepObserver {
public:
    virtual ~CHmsCollisionSubstepObserver() = default;
    virtual void BeforeCollisionSubstep(CHmsCorpus& corpus, float dt) = 0;
    virtual void AfterCollisionSubstep(CHmsCorpus& corpus, float dt) = 0;
};
