#include "audio/PlayerChannel.h"

CPlayerChannel::CPlayerChannel(ISoundPlayer& player) : m_shared(std::make_shared<Shared>(Shared{player}))
{
    // The end of a clip goes to the channel that started it. The player outlives every channel; the state it calls
    // into is held by the handler, so the handler stays sound whichever channel goes first.
    player.SetFinishedHandler([shared = std::weak_ptr<Shared>(m_shared)] {
        const std::shared_ptr<Shared> state = shared.lock();
        if (state && state->m_owner != nullptr)
            state->m_owner->NotifyFinished();
    });
    player.SetNextStartedHandler([shared = std::weak_ptr<Shared>(m_shared)] {
        const std::shared_ptr<Shared> state = shared.lock();
        if (state && state->m_owner != nullptr)
            state->m_owner->NotifyNextStarted();
    });
}

CPlayerChannel::CPlayerChannel(std::shared_ptr<Shared> shared) : m_shared(std::move(shared))
{
}

CPlayerChannel::~CPlayerChannel()
{
    // The last channel gone, the player reports to nobody.
    if (m_shared.use_count() == 1) {
        m_shared->m_player.SetFinishedHandler({});
        m_shared->m_player.SetNextStartedHandler({});
    }
    if (m_shared->m_owner == this)
        m_shared->m_owner = nullptr;
}

std::unique_ptr<CPlayerChannel> CPlayerChannel::Sibling() const
{
    return std::unique_ptr<CPlayerChannel>(new CPlayerChannel(m_shared));
}

void CPlayerChannel::TakeFromOwner()
{
    CPlayerChannel* owner = m_shared->m_owner;
    if (owner == nullptr || owner == this)
        return;
    m_shared->m_owner = nullptr;
    if (owner->m_taken) {
        // A copy: the handler may replace itself.
        const std::function<void()> taken = owner->m_taken;
        taken();
    }
}

bool CPlayerChannel::Play(const std::string& path)
{
    TakeFromOwner();
    m_shared->m_owner = this;
    return m_shared->m_player.Play(path);
}

void CPlayerChannel::Stop()
{
    if (m_shared->m_owner != this)
        return;
    m_shared->m_owner = nullptr;
    m_shared->m_player.Stop();
}

bool CPlayerChannel::Queue(const std::string& path)
{
    return m_shared->m_owner == this && m_shared->m_player.Queue(path);
}

void CPlayerChannel::DropQueued()
{
    if (m_shared->m_owner == this)
        m_shared->m_player.DropQueued();
}

void CPlayerChannel::TakeOver()
{
    if (m_shared->m_owner == nullptr || m_shared->m_owner == this)
        return;
    TakeFromOwner();
    m_shared->m_player.Stop();
}

bool CPlayerChannel::Owns() const
{
    return m_shared->m_owner == this;
}

double CPlayerChannel::Position() const
{
    return m_shared->m_owner == this ? m_shared->m_player.Position() : -1.0;
}
