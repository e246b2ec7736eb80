#pragma once

#include <functional>
#include <memory>
#include <string>

#include "audio/ISoundPlayer.h"

// One window's way to the program's one sound player. Every window plays through a channel of its own on the same
// player, so only one clip ever sounds: a channel that starts a clip stops whatever another channel played, and that
// channel hears of it (its taken handler), so its window can put its Play button and timer back. A clip that plays
// to its end is reported (the finished handler) to the channel that started it alone, and
// so is the start of a clip it queued (the next-started handler).
class CPlayerChannel : public ISoundPlayer {
public:
    // The first channel on player, which must outlive every channel made from it.
    explicit CPlayerChannel(ISoundPlayer& player);
    ~CPlayerChannel() override;
    CPlayerChannel(const CPlayerChannel&) = delete;
    CPlayerChannel& operator=(const CPlayerChannel&) = delete;

    // Another channel on the same player.
    std::unique_ptr<CPlayerChannel> Sibling() const;

    // Plays path on the player; a clip of another channel stops and that channel is told.
    bool Play(const std::string& path) override;
    // Stops the player when this channel's clip is the one it plays; another channel's clip plays on.
    void Stop() override;
    // Queues path on the player when this channel's clip is the one it plays; false otherwise, as the player's.
    bool Queue(const std::string& path) override;
    // Drops the player's queued clip when this channel's clip is the one it plays; nothing otherwise.
    void DropQueued() override;
    // Seconds heard of this channel's clip; negative when the clip that plays (if any) is another channel's.
    double Position() const override;
    // Stops whatever plays, telling the channel it belonged to (not this one).
    void TakeOver();
    // Whether the player's last clip was started through this channel (and not stopped since).
    bool Owns() const;

    // Runs when another channel stops this channel's clip; empty: nothing.
    void SetTakenHandler(std::function<void()> handler) { m_taken = std::move(handler); }

private:
    struct Shared {
        ISoundPlayer& m_player;
        CPlayerChannel* m_owner = nullptr;
    };
    explicit CPlayerChannel(std::shared_ptr<Shared> shared);
    // The owner, when it is another channel, loses the player and is told.
    void TakeFromOwner();

    std::shared_ptr<Shared> m_shared;
    std::function<void()> m_taken;
};
