/*
 * Sets up each seam on its own: a given box or chooser is used as is; a null one is replaced by a
 * Qt one over window, owned here.
 */
#include "app/common/WindowSeams.h"

#include "app/common/QtFileChooser.h"
#include "app/common/QtMessageBox.h"

CWindowSeams::CWindowSeams(QWidget* window, IMessageBox* messageBox, IFileChooser* fileChooser)
    : m_box(messageBox), m_chooser(fileChooser)
{
    // Pointing m_box at the owned box keeps Box() from ever dereferencing null.
    if (m_box == nullptr) {
        m_ownBox = std::make_unique<CQtMessageBox>(window);
        m_box = m_ownBox.get();
    }
    if (m_chooser == nullptr) {
        m_ownChooser = std::make_unique<CQtFileChooser>(window);
        m_chooser = m_ownChooser.get();
    }
}

CWindowSeams::~CWindowSeams() = default;
