/*
 * Reads jump lists through the shell's COM interfaces and hands the raw categories to
 * assemble_jump_list for shaping. app_jump_list tries one app id after another; for each it reads
 * the destination list, then a document list if the assembly asks for it. Both sources pass their
 * objects through read_object_array to read_jump_item, which turns a shell item or link into an
 * entry. Failures shrink the result instead of being reported, so an empty list can mean either no
 * content or a failed call. The calling thread must have COM initialised.
 */
#include "shell/jump_list_win.hpp"

#include <objectarray.h>
#include <propsys.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "base/com_win.hpp"
#include "base/unicode_case.hpp"
#include "base/utf.hpp"
#include "platform/win/destination_list_win.hpp"
#include "platform/win/shell_property_keys_win.hpp"

namespace vellora::shell {
namespace {

// Counted in wide characters, terminator included; it must fit an int, because the link getters
// take the size as one.
constexpr std::size_t kTextCapacity = 32768;

std::string narrow(std::wstring_view w) {
    return utf16_to_utf8_lossy(from_wide(w));
}

// QueryInterface on a borrowed pointer; empty when the object does not have the interface.
template <typename T>
ComPtr<T> query_interface(IUnknown* object, REFIID iid) {
    ComPtr<T> out;
    if (object && FAILED(object->QueryInterface(iid, out.put_void()))) {
        out.reset();
    }
    return out;
}

// The text up to the first NUL, or none when it is empty after trimming.
std::optional<std::string> present_text(const std::vector<wchar_t>& buffer) {
    // The conversion stops at the first NUL, so the buffer must contain one. Trimming only decides
    // whether text is present; the text returned keeps its outer spaces.
    const std::string text = narrow(buffer.data());
    if (trim_unicode_white_space(text).empty()) {
        return std::nullopt;
    }
    return text;
}

// Runs one link getter on a zero-filled buffer. A getter that succeeds without writing anything
// leaves the buffer empty, and that gives none just as a failure does.
template <typename Read>
std::optional<std::string> read_link_text(Read&& read) {
    std::vector<wchar_t> buffer(kTextCapacity, L'\0');
    if (FAILED(read(buffer.data(), static_cast<int>(buffer.size())))) {
        return std::nullopt;
    }
    buffer.back() = L'\0';
    return present_text(buffer);
}

// Tries three sources in turn: the link's title property, its description, then the display name
// of its target. A source that is blank, or an "@" reference that cannot be loaded, passes on to
// the next instead of ending the search.
std::optional<std::string> link_title(IShellLinkW* link) {
    if (auto store = query_interface<IPropertyStore>(link, IID_IPropertyStore)) {
        UniquePropVariant value;
        if (SUCCEEDED(store->GetValue(platform::shell_keys::kTitle, value.put()))) {
            if (const auto text = propvariant_to_text(value.get(), 1024)) {
                const std::string title = narrow(*text);
                if (!trim_unicode_white_space(title).empty()) {
                    if (auto resolved = resolve_indirect_string(title)) {
                        return resolved;
                    }
                }
            }
        }
    }
    if (const auto description =
            read_link_text([&](wchar_t* b, int n) { return link->GetDescription(b, n); })) {
        if (auto resolved = resolve_indirect_string(*description)) {
            return resolved;
        }
    }
    return item_display_name(link, SIGDN_NORMALDISPLAY);
}

// The limit applies to positions, not to results: with 40 objects of which 2 among the first 32
// are unreadable, 30 entries come back. A failed count is treated as zero.
std::vector<JumpListEntry> read_object_array(IObjectArray* array, bool task) {
    std::vector<JumpListEntry> entries;
    UINT count = 0;
    if (FAILED(array->GetCount(&count))) {
        count = 0;
    }
    count = std::min<UINT>(count, kMaxJumpObjects);
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IUnknown> object;
        if (FAILED(array->GetAt(i, IID_IUnknown, object.put_void())) || !object) {
            continue;
        }
        if (auto entry = read_jump_item(object.get(), task)) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

std::vector<DestinationCategory> read_destination_categories(const std::wstring& app_id) {
    using platform::shell_internal::IDestinationList;
    std::vector<DestinationCategory> categories;
    ComPtr<platform::shell_internal::IDestinationList> list;
    if (FAILED(CoCreateInstance(CLSID_DestinationList, nullptr, CLSCTX_INPROC_SERVER,
                                platform::shell_internal::kIidDestinationList, list.put_void())) ||
        !list) {
        return categories;
    }
    UINT count = 0;
    // The app id has to be set before the count is asked for, since the categories belong to that
    // app.
    if (FAILED(list->SetApplicationId(app_id.c_str())) || FAILED(list->GetCategoryCount(&count))) {
        return categories;
    }
    count = std::min<UINT>(count, kMaxJumpCategories);
    for (UINT i = 0; i < count; ++i) {
        // Cleared for each category, so that no kind or name pointer is carried over from the one
        // before.
        platform::shell_internal::DestinationCategoryRecord record{};
        if (FAILED(list->GetCategory(i, 1, &record))) {
            continue;
        }
        std::optional<std::string> name;
        if (record.kind == platform::shell_internal::kCategoryNamed && record.name) {
            name = narrow(record.name);
        }
        // The name is freed after it was copied and before the first continue that follows, so no
        // skipped category leaks it. The field is touched only for named categories.
        if (record.kind == platform::shell_internal::kCategoryNamed) {
            CoTaskMemFree(record.name);
        }
        // Other kinds are left out here; documents are read separately by read_document_list.
        if (record.kind != platform::shell_internal::kCategoryNamed &&
            record.kind != platform::shell_internal::kCategoryTasks) {
            continue;
        }
        DestinationCategory category;
        category.tasks = record.kind == platform::shell_internal::kCategoryTasks;
        if (!category.tasks) {
            // A missing name becomes an empty one, for which named_category_heading gives no
            // heading, so the category is skipped before its objects are enumerated.
            category.heading = named_category_heading(name.value_or(""), resolve_indirect_string);
            if (!category.heading) {
                continue;
            }
        }
        ComPtr<IObjectCollection> objects;
        if (FAILED(list->EnumerateCategoryObjects(i, IID_IObjectCollection, objects.put_void())) ||
            !objects) {
            continue;
        }
        auto array = objects.query<IObjectArray>(IID_IObjectArray);
        if (!array) {
            continue;
        }
        category.entries = read_object_array(array.value().get(), category.tasks);
        categories.push_back(std::move(category));
    }
    return categories;
}

// A failure at any step looks like an empty list, which lets assemble_jump_list go on from recent
// to frequent documents. SetAppID must come before GetList, or the list would not be the one of
// this app.
std::vector<JumpListEntry> read_document_list(const std::wstring& app_id, DocumentList which) {
    ComPtr<IApplicationDocumentLists> lists;
    if (FAILED(CoCreateInstance(CLSID_ApplicationDocumentLists, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IApplicationDocumentLists, lists.put_void())) ||
        !lists || FAILED(lists->SetAppID(app_id.c_str()))) {
        return {};
    }
    ComPtr<IObjectArray> array;
    const APPDOCLISTTYPE type = which == DocumentList::Recent ? ADLT_RECENT : ADLT_FREQUENT;
    if (FAILED(lists->GetList(type, kDocumentListItems, IID_IObjectArray, array.put_void())) ||
        !array) {
        return {};
    }
    return read_object_array(array.get(), false);
}

}  // namespace

std::vector<JumpListGroup> app_jump_list(const DockItem& item) {
    for (const std::string& id : jump_list_app_ids(item)) {
        const std::wstring app_id = utf8_to_wide(id);
        const std::vector<DestinationCategory> categories = read_destination_categories(app_id);
        // The callback may hold app_id by reference because it is called only during the assembly.
        // The first id that yields a group wins; results of several ids are not merged.
        auto groups = assemble_jump_list(
            categories, [&](DocumentList which) { return read_document_list(app_id, which); });
        if (!groups.empty()) {
            return groups;
        }
    }
    return {};
}

// The shell item interface is tried first. An object that has it but lacks a usable name gives
// none at once, without being tried as a link.
std::optional<JumpListEntry> read_jump_item(IUnknown* object, bool task) {
    if (auto item = query_interface<IShellItem>(object, IID_IShellItem)) {
        UniqueCoTaskString name;
        UniqueCoTaskString parsing;
        if (FAILED(item->GetDisplayName(SIGDN_NORMALDISPLAY, name.put())) || !name.get() ||
            FAILED(item->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, parsing.put())) ||
            !parsing.get()) {
            return std::nullopt;
        }
        // The copy is made within the same expression because the trimmed view points into the
        // temporary string from narrow.
        const std::string display = std::string(trim_unicode_white_space(narrow(name.get())));
        const std::string target = narrow(parsing.get());
        if (display.empty() || target.empty()) {
            return std::nullopt;
        }
        JumpListEntry entry;
        entry.title = url_host_title(display);
        entry.target = target;
        return entry;
    }
    const ComPtr<IShellLinkW> link_object = query_interface<IShellLinkW>(object, IID_IShellLinkW);
    if (!link_object) {
        return std::nullopt;
    }
    IShellLinkW* link = link_object.get();
    JumpListEntry entry;
    auto title = link_title(link);
    if (!title) {
        return std::nullopt;
    }
    // Task titles are menu labels and may carry "&" marks; other links are documents or pages,
    // whose title may be a web address.
    entry.title = task ? strip_menu_accelerators(*title) : url_host_title(*title);
    auto target =
        read_link_text([&](wchar_t* b, int n) { return link->GetPath(b, n, nullptr, 0); });
    if (!target) {
        // A link to something other than a file has no path, so the parsing name of its ID list
        // serves as the target.
        target = item_display_name(link, SIGDN_DESKTOPABSOLUTEPARSING);
    }
    if (!target) {
        return std::nullopt;
    }
    entry.target = std::move(*target);
    entry.arguments =
        read_link_text([&](wchar_t* b, int n) { return link->GetArguments(b, n); }).value_or("");
    entry.working_folder = read_link_text([&](wchar_t* b, int n) {
                               return link->GetWorkingDirectory(b, n);
                           }).value_or("");
    int index = 0;
    entry.icon_path =
        read_link_text([&](wchar_t* b, int n) { return link->GetIconLocation(b, n, &index); });
    // The index has a meaning only together with a path, so it falls back to 0 when no icon
    // location was read.
    entry.icon_index = entry.icon_path ? index : 0;
    return entry;
}

std::optional<std::string> resolve_indirect_string(std::string_view text) {
    // Empty text comes back as an empty string, not as none, so callers that need visible text
    // must test for that themselves.
    if (text.empty() || text.front() != '@') {
        return std::string(text);
    }
    std::vector<wchar_t> buffer(1024, L'\0');
    const std::wstring source = utf8_to_wide(text);
    if (FAILED(SHLoadIndirectString(source.c_str(), buffer.data(), static_cast<UINT>(buffer.size()),
                                    nullptr))) {
        return std::nullopt;
    }
    buffer.back() = L'\0';
    return present_text(buffer);
}

std::optional<std::string> item_display_name(IShellLinkW* link, SIGDN form) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(link->GetIDList(&pidl)) || !pidl) {
        return std::nullopt;
    }
    UniqueCoTaskString name;
    const HRESULT hr = SHGetNameFromIDList(pidl, form, name.put());
    // The ID list belongs to this function once GetIDList succeeds; it is freed before the result
    // is checked, so both outcomes release it.
    CoTaskMemFree(pidl);
    if (FAILED(hr) || !name.get()) {
        return std::nullopt;
    }
    const std::string text = narrow(name.get());
    if (trim_unicode_white_space(text).empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace vellora::shell
