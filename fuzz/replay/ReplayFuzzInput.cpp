/*
 * Turns the payload behind the kind byte into the file bytes the harness reads: the two body kinds
 * are compressed into a prepared container, while a whole file passes through unchanged.
 */
#include "ReplayFuzzInput.h"

#include "support/gbx/CompressedGbx.h"
#include "support/replay/ChallengeWriter.h"
#include "support/replay/ReplayWriter.h"

namespace replayfuzz {

std::vector<u8> FileOf(InputKind kind, std::span<const u8> rest)
{
    const std::vector<u8> bytes(rest.begin(), rest.end());
    switch (kind) {
    case InputKind::ReplayBody:
        return gbxtest::BuildCompressedGbx(replaytest::ReplayContainer(), bytes);
    case InputKind::ChallengeBody:
        return gbxtest::BuildCompressedGbx(replaytest::StandardChallenge().container, bytes);
    case InputKind::ReplayFile:
        break;
    }
    return bytes;
}

}  // namespace replayfuzz
