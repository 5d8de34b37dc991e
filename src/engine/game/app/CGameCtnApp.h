#pragma once

class CGameCtnAppScene;
class CGameCtnChallenge;

// The application side of a map being put into a scene: it takes the
// challenge's queued blocks, pylons and removals and tells the scene, in the
// order the game would.
class CGameCtnApp {
public:
    CGameCtnApp(CGameCtnAppScene& scene, CGameCtnChallenge& challenge, float squareSize, float squareHeight);

    // Queued blocks whose main mobil is not in the scene yet, then every
    // queued pylon part, then the removals; retired blocks the scene no
    // longer references are released.
    void UpdateBlockMobils();
    // Makes the mobils of the clip blocks and, when there was one, puts them
    // into the scene.
    void AddClipsToScene();

    float SquareSize() const { return squareSize_; }
    float SquareHeight() const { return squareHeight_; }

private:
    CGameCtnAppScene& scene_;
    CGameCtnChallenge& challenge_;
    float squareSize_;
    float squareHeight_;
};
