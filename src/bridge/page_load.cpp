/*
 * Ties what the native side keeps for a document to that document's lifetime, and decides which
 * document a call belongs to. PageLoads holds one slot per web view, with the current page load
 * and the tokens of recently ended ones; commits and first calls may arrive in either order, and
 * both can replace the current page load. Ending one empties its stores and hands back the menus
 * it left, which are passed to the callback after the lock is released. Where both locks are
 * needed, the one of PageLoads is taken first, then the page load's own.
 */
#include "bridge/page_load.h"

#include <algorithm>
#include <utility>

#include "backend/backend.h"
#include "bridge/delivery.h"

namespace lumex::bridge {

namespace {

// How many ended documents of one web view are remembered, to drop their late calls.
constexpr std::size_t kEndedTokensKept = 16;

}  // namespace

PageLoad::PageLoad(const std::shared_ptr<backend::WebviewPort>& webview, std::string token)
    : webview_(webview), token_(std::move(token)) {}

std::string PageLoad::token() const {
  std::lock_guard guard(lock_);
  return token_;
}

bool PageLoad::ended() const {
  std::lock_guard guard(lock_);
  return ended_;
}

void PageLoad::adopt_token(std::string token) {
  std::lock_guard guard(lock_);
  token_ = std::move(token);
}

// True means that the script was handed to the main thread, not that it ran. A page load that has
// no token yet also returns false, since there is no document to address.
bool PageLoad::deliver(std::string text) {
  std::string token;
  {
    std::lock_guard guard(lock_);
    if (ended_ || token_.empty()) return false;
    token = token_;
  }
  const auto webview = webview_.lock();
  if (webview == nullptr || !webview->alive()) return false;
  // Checked again on the main thread: a delivery queued before the page load ended goes nowhere.
  backend::run_on_main([weak = weak_from_this(), script = bridge_delivery_script(token, text)] {
    const auto self = weak.lock();
    if (self == nullptr || self->ended()) return;
    if (const auto view = self->webview(); view != nullptr && view->alive()) {
      view->run_in_bridge_world(script);
    }
  });
  return true;
}

void PageLoad::add_listener(std::string_view event, PageListener listener) {
  std::lock_guard guard(lock_);
  if (ended_) return;
  auto entry = listeners_.find(event);
  if (entry == listeners_.end())
    entry = listeners_.emplace(std::string(event), std::vector<PageListener>{}).first;
  entry->second.push_back(std::move(listener));
}

void PageLoad::remove_listener(std::string_view event, EventId id) {
  std::lock_guard guard(lock_);
  auto entry = listeners_.find(event);
  if (entry == listeners_.end()) return;
  std::erase_if(entry->second, [id](const PageListener& l) { return l.id == id; });
  // An event's entry must not stay behind empty, because listeners() takes its mere presence to
  // mean that the page listens.
  if (entry->second.empty()) listeners_.erase(entry);
}

// The filter runs under the lock, so it must not call back into this page load. A null filter lets
// every listener through.
std::optional<std::vector<EventId>> PageLoad::listeners(std::string_view event,
                                                        const TargetFilter* filter) const {
  std::vector<EventId> ids;
  std::lock_guard guard(lock_);
  const auto entry = listeners_.find(event);
  if (entry == listeners_.end()) return std::nullopt;
  for (const PageListener& l : entry->second) {
    if (l.target.kind == EventTarget::Kind::Any || filter == nullptr || (*filter)(l.target)) {
      ids.push_back(l.id);
    }
  }
  return ids;
}

// Unlike in listeners(), a target of kind Any gets no special pass here: the filter alone decides.
bool PageLoad::has_listener(std::string_view event, const TargetFilter& filter) const {
  std::lock_guard guard(lock_);
  const auto entry = listeners_.find(event);
  if (entry == listeners_.end()) return false;
  return std::any_of(entry->second.begin(), entry->second.end(),
                     [&](const PageListener& l) { return filter(l.target); });
}

// No timer drops old bodies; they go when the next one is stored or when their own fetch comes too
// late. Ids start at 0, so callers must test the optional and not the number.
std::optional<std::uint32_t> PageLoad::store_body(Payload body, Clock::time_point now) {
  std::lock_guard guard(lock_);
  if (ended_) return std::nullopt;
  std::erase_if(bodies_,
                [now](const auto& item) { return now - item.second.stored > kBodyLifetime; });
  const std::uint32_t id = next_body_++;
  bodies_.insert_or_assign(id, StoredBody{std::move(body), now});
  return id;
}

std::optional<Payload> PageLoad::take_body(std::uint32_t id, Clock::time_point now) {
  std::lock_guard guard(lock_);
  const auto found = bodies_.find(id);
  if (found == bodies_.end()) return std::nullopt;
  if (now - found->second.stored > kBodyLifetime) {
    bodies_.erase(found);
    return std::nullopt;
  }
  Payload body = std::move(found->second.body);
  bodies_.erase(found);
  return body;
}

std::size_t PageLoad::stored_bodies() const {
  std::lock_guard guard(lock_);
  return bodies_.size();
}

void PageLoad::showed_menu(ShownMenu shown) {
  std::lock_guard guard(lock_);
  if (ended_) return;
  shown_menus_.push_back(std::move(shown));
}

// The flag and the stores change under one lock, so no listener or body can slip in afterwards.
// The locals outlive that block, so what they hold is destroyed unlocked, and a destructor that
// calls deliver() gets false instead of a deadlock.
std::vector<ShownMenu> PageLoad::end() {
  std::map<std::string, std::vector<PageListener>, std::less<>> listeners;
  std::map<std::uint32_t, StoredBody> bodies;
  std::vector<ShownMenu> shown;
  {
    std::lock_guard guard(lock_);
    ended_ = true;
    listeners = std::exchange(listeners_, {});
    bodies = std::exchange(bodies_, {});
    shown = std::exchange(shown_menus_, {});
  }
  (void)resources_.release();
  return shown;
}

ResourceTable& resources_of(const std::shared_ptr<PageLoad>& page) {
  if (page != nullptr) return page->resources();
  static ResourceTable* none = [] {
    auto* table = new ResourceTable();  // lives until the process ends
    (void)table->release();
    return table;
  }();
  return *none;
}

// ---- the page loads of every web view ----

PageLoads::PageLoads(MenuLeft menu_left) : menu_left_(std::move(menu_left)) {}

// The caller holds the lock of PageLoads. A document that never called has no token to remember; a
// 17th token pushes out the oldest.
void PageLoads::end_current(WebviewPages& slot, std::vector<ShownMenu>& left) {
  if (slot.current == nullptr) return;
  if (std::string token = slot.current->token(); !token.empty()) {
    slot.ended_tokens.push_back(std::move(token));
    if (slot.ended_tokens.size() > kEndedTokensKept)
      slot.ended_tokens.erase(slot.ended_tokens.begin());
  }
  auto shown = slot.current->end();
  left.insert(left.end(), std::make_move_iterator(shown.begin()),
              std::make_move_iterator(shown.end()));
  slot.current = nullptr;
}

// Must be called without the lock, so that the callback may use the queries of PageLoads.
void PageLoads::release(std::vector<ShownMenu> left) {
  if (menu_left_ == nullptr) return;
  for (const ShownMenu& shown : left) menu_left_(shown);
}

// If a new document's call comes first, for_call() has already made its page load with
// commit_seen_ false. The commit then only sets that flag; ending the page load here would drop
// the live document.
void PageLoads::committed(const std::shared_ptr<backend::WebviewPort>& webview) {
  std::vector<ShownMenu> left;
  {
    std::lock_guard guard(lock_);
    WebviewPages& slot = slots_[webview.get()];
    // The new document's first call came before its commit was reported: it is this document.
    if (slot.current != nullptr && !slot.current->commit_seen_) {
      slot.current->commit_seen_ = true;
      return;
    }
    end_current(slot, left);
    slot.current = std::make_shared<PageLoad>(webview, std::string());
    slot.current->commit_seen_ = true;
  }
  release(std::move(left));
}

void PageLoads::ended(const backend::WebviewPort& webview) {
  std::vector<ShownMenu> left;
  {
    std::lock_guard guard(lock_);
    const auto found = slots_.find(&webview);
    if (found == slots_.end()) return;
    end_current(found->second, left);
    // When only the web process died, the slot stays, so late calls are still recognised by token.
    // When the view is gone, its address may be reused, and a new view must not inherit the old
    // slot.
    if (!webview.alive()) slots_.erase(found);
  }
  release(std::move(left));
}

std::shared_ptr<PageLoad> PageLoads::for_call(const std::shared_ptr<backend::WebviewPort>& webview,
                                              std::string_view token) {
  if (webview == nullptr || token.empty()) return nullptr;
  std::vector<ShownMenu> left;
  std::shared_ptr<PageLoad> page;
  {
    std::lock_guard guard(lock_);
    WebviewPages& slot = slots_[webview.get()];
    // This check comes before the adoption below: after a commit the current token is empty, and a
    // late call from the old document would otherwise give its token to the new one.
    if (std::find(slot.ended_tokens.begin(), slot.ended_tokens.end(), token) !=
        slot.ended_tokens.end()) {
      return nullptr;  // a late call of a document that has been replaced
    }
    if (slot.current != nullptr) {
      const std::string current = slot.current->token();
      if (current == token) return slot.current;
      if (current.empty()) {
        slot.current->adopt_token(std::string(token));
        return slot.current;
      }
    }
    // A document whose commit has not been reported yet: it replaced the current one.
    end_current(slot, left);
    slot.current = std::make_shared<PageLoad>(webview, std::string(token));
    page = slot.current;
  }
  release(std::move(left));
  return page;
}

std::shared_ptr<PageLoad> PageLoads::current(const backend::WebviewPort& webview) const {
  std::lock_guard guard(lock_);
  const auto found = slots_.find(&webview);
  return found == slots_.end() ? nullptr : found->second.current;
}

// Returns owning copies, so the caller can deliver to the pages without holding the lock.
std::vector<std::shared_ptr<PageLoad>> PageLoads::all() const {
  std::vector<std::shared_ptr<PageLoad>> pages;
  std::lock_guard guard(lock_);
  pages.reserve(slots_.size());
  for (const auto& [webview, slot] : slots_) {
    if (slot.current != nullptr && !slot.current->webview_.expired()) pages.push_back(slot.current);
  }
  return pages;
}

}  // namespace lumex::bridge
