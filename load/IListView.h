#pragma once

#include <string>

// What a load needs of the list it fills: the path line above it, the filter reset and the emptied list.
class IListView {
public:
    virtual ~IListView() = default;

    // The recording's path as shown above the list (already shortened by the driver).
    virtual void SetFileText(const std::string& text) = 0;
    // Resets the filters to show everything and runs a filter pass over the loaded items.
    virtual void SetFilterDefault() = 0;
    // Empties the list view when the lists were emptied and no filter pass will redraw it.
    virtual void ClearListView() = 0;
};
