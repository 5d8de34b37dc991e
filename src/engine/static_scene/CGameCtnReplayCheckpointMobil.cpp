/*
 * Passes contacts on to the observer together with the trigger item that was touched, dropping a
 * contact when the observer, the corpus or its item is missing. The observer is a bare pointer, so
 * it must outlive the contacts reported here.
 */
#include "engine/static_scene/CGameCtnReplayCheckpointMobil.h"

#include "engine/physics/collision/CHmsPhysicalContact.h"
#include "engine/physics/world/CHmsCorpus.h"
#include "engine/static_scene/ReplayCheckpointContactObserver.h"

CGameCtnReplayCheckpointMobil::CGameCtnReplayCheckpointMobil(ReplayCheckpointContactObserver* observer)
    : observer_(observer)
{
    EnableAbsorbContactCallback(1);
}

CGameCtnReplayCheckpointMobil::~CGameCtnReplayCheckpointMobil() = default;

void CGameCtnReplayCheckpointMobil::AbsorbContact(CHmsPhysicalContact& contact)
{
    if (observer_ == nullptr || contact.self == nullptr || contact.self->Item() == nullptr) {
        return;
    }
    observer_->OnCheckpointContact(*contact.self->Item(), contact);
}
