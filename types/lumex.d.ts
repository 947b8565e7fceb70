// Type declarations for pages shown in lumex: the bridge object `window.__LUMEX_INTERNALS__`,
// the global API object `window.__LUMEX__` and the marker flag `window.isLumex`.
//
// Use: copy this file into the page's sources and let the compiler see it (list it in the
// tsconfig's "files" or "include", or reference it with `/// <reference path="lumex.d.ts" />`);
// every name below is then typed on `window`. It needs the "es2015" (or later) and "dom" libs.
// The three globals are declared possibly undefined: the same page opens in ordinary browsers,
// where they are absent. docs/page-authors.md describes what each function sends and answers.

export {};

declare global {
  interface Window {
    /** True inside lumex; absent in an ordinary browser. */
    readonly isLumex?: true;
    /** The bridge object, whose members are fixed; absent in an ordinary browser. */
    readonly __LUMEX_INTERNALS__?: Lumex.Bridge;
    /** The global API object; absent in an ordinary browser. */
    readonly __LUMEX__?: Lumex.GlobalApi;
    /**
     * Inside lumex, asks the web view family to print (`plugin:webview|print`) and answers its
     * promise. This application refuses that command, so the promise always rejects, with
     * "Command plugin:webview|print not allowed by ACL". In an ordinary browser it is the
     * browser's own `print`, which answers `undefined`: `window.print()?.catch(...)` serves both.
     */
    print(): Promise<never> | undefined;
  }

  namespace Lumex {
    /** Any JSON value. */
    type Json = string | number | boolean | null | Json[] | { [member: string]: Json };
    /** Arguments of a command: an object of named members, or raw bytes. */
    type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | ArrayBufferView;
    interface InvokeOptions {
      headers?: Headers | Record<string, string> | Array<[string, string]>;
    }
    /** What every listen, once and on... function resolves with: call it to stop listening. */
    type Unlisten = () => Promise<void>;

    /** A pair in physical pixels, as commands answer it. */
    interface PositionPair { x: number; y: number }
    interface SizePair { width: number; height: number }
    interface MonitorAnswer {
      name: string | null;
      scaleFactor: number;
      position: PositionPair;
      size: SizePair;
      workArea: { position: PositionPair; size: SizePair };
    }
    /** A menu item as commands answer it: [rid, item id, kind]. */
    type MenuItemAnswer = [rid: number, id: string, kind: MenuKind];

    /**
     * The answer of each command whose result has a fixed shape. `invoke` with one of these keys
     * resolves with that type; any other key resolves with `unknown` (or the type you name).
     */
    interface CommandResults {
      'greet': string;
      'plugin:app|name': string;
      'plugin:app|version': string;
      'plugin:app|identifier': string;
      'plugin:app|bundle_type': BundleTypeName;
      'plugin:app|shell_version': string;
      'plugin:event|listen': number;
      'plugin:event|unlisten': null;
      'plugin:event|emit': null;
      'plugin:event|emit_to': null;
      'plugin:image|new': number;
      'plugin:image|rgba': ArrayBuffer;
      'plugin:image|size': SizePair;
      'plugin:menu|new': [rid: number, id: string];
      'plugin:menu|create_default': [rid: number, id: string];
      'plugin:menu|append': null;
      'plugin:menu|prepend': null;
      'plugin:menu|insert': null;
      'plugin:menu|remove': null;
      'plugin:menu|remove_at': MenuItemAnswer | null;
      'plugin:menu|items': MenuItemAnswer[];
      'plugin:menu|get': MenuItemAnswer | null;
      'plugin:menu|popup': null;
      'plugin:menu|set_as_app_menu': [rid: number, id: string] | null;
      'plugin:menu|set_as_window_menu': [rid: number, id: string] | null;
      'plugin:menu|set_as_windows_menu_for_nsapp': null;
      'plugin:menu|set_as_help_menu_for_nsapp': null;
      'plugin:menu|text': string;
      'plugin:menu|set_text': null;
      'plugin:menu|is_enabled': boolean;
      'plugin:menu|set_enabled': null;
      'plugin:menu|set_accelerator': null;
      'plugin:menu|is_checked': boolean;
      'plugin:menu|set_checked': null;
      'plugin:menu|set_icon': null;
      'plugin:opener|open_url': null;
      'plugin:opener|reveal_item_in_dir': null;
      'plugin:path|resolve_directory': string;
      'plugin:path|resolve': string;
      'plugin:path|join': string;
      'plugin:path|normalize': string;
      'plugin:path|dirname': string;
      'plugin:path|extname': string;
      'plugin:path|basename': string;
      'plugin:path|is_absolute': boolean;
      'plugin:resources|close': null;
      'plugin:shell|open': null;
      'plugin:webview|get_all_webviews': Array<{ windowLabel: string; label: string }>;
      'plugin:webview|webview_position': PositionPair;
      'plugin:webview|webview_size': SizePair;
      'plugin:window|title': string;
      'plugin:window|scale_factor': number;
      'plugin:window|inner_position': PositionPair;
      'plugin:window|outer_position': PositionPair;
      'plugin:window|inner_size': SizePair;
      'plugin:window|outer_size': SizePair;
      'plugin:window|theme': Theme;
      'plugin:window|is_fullscreen': boolean;
      'plugin:window|is_minimized': boolean;
      'plugin:window|is_maximized': boolean;
      'plugin:window|is_focused': boolean;
      'plugin:window|is_decorated': boolean;
      'plugin:window|is_resizable': boolean;
      'plugin:window|is_maximizable': boolean;
      'plugin:window|is_minimizable': boolean;
      'plugin:window|is_closable': boolean;
      'plugin:window|is_visible': boolean;
      'plugin:window|is_enabled': boolean;
      'plugin:window|is_always_on_top': boolean;
      'plugin:window|internal_toggle_maximize': null;
      'plugin:window|get_all_windows': string[];
      'plugin:window|available_monitors': MonitorAnswer[];
      'plugin:window|current_monitor': MonitorAnswer | null;
      'plugin:window|primary_monitor': MonitorAnswer | null;
      'plugin:window|monitor_from_point': MonitorAnswer | null;
      'plugin:window|cursor_position': PositionPair;
    }
    type CommandKey = keyof CommandResults;
    interface Invoke {
      <K extends CommandKey>(cmd: K, args?: InvokeArgs, options?: InvokeOptions): Promise<CommandResults[K]>;
      <T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
    }

    // ---- the bridge object ----

    interface Bridge {
      readonly plugins: { path?: { sep: string; delimiter: string }; [family: string]: unknown };
      readonly metadata: {
        readonly currentWindow: { readonly label: string };
        readonly currentWebview: { readonly label: string };
      };
      readonly __LUMEX_PATTERN__: { readonly pattern: 'brownfield' };
      invoke: Invoke;
      transformCallback<T = any>(callback?: (response: T) => void, once?: boolean): number;
      runCallback(id: number, data: unknown): void;
      unregisterCallback(id: number): void;
      readonly callbacks: Map<number, (data: unknown) => void>;
      convertFileSrc(filePath: string, protocol?: string): string;
      ipc(message: unknown): void;
      postMessage(message: unknown): void;
    }

    // ---- core ----

    class Channel<T = unknown> {
      constructor(onmessage?: (response: T) => void);
      readonly id: number;
      onmessage: (response: T) => void;
      toJSON(): string;
    }
    class Resource {
      constructor(rid: number);
      readonly rid: number;
      close(): Promise<void>;
    }
    class PluginListener {
      constructor(plugin: string, event: string, channelId: number);
      plugin: string;
      event: string;
      channelId: number;
      unregister(): Promise<void>;
    }
    interface CoreApi {
      invoke: Invoke;
      transformCallback<T = any>(callback?: (response: T) => void, once?: boolean): number;
      convertFileSrc(filePath: string, protocol?: string): string;
      isHosted(): boolean;
      Channel: typeof Channel;
      Resource: typeof Resource;
      PluginListener: typeof PluginListener;
      addPluginListener<T>(plugin: string, event: string, handler: (payload: T) => void):
        Promise<PluginListener>;
      /** Calls `plugin:<plugin>|check_permissions` of the family named; refused for every family here. */
      checkPermissions<T = unknown>(plugin: string): Promise<T>;
      /** Calls `plugin:<plugin>|request_permissions` of the family named; refused for every family here. */
      requestPermissions<T = unknown>(plugin: string): Promise<T>;
      readonly SERIALIZE_TO_IPC_FN: '__LUMEX_TO_IPC_KEY__';
    }

    // ---- event ----

    type EventTarget =
      | { kind: 'Any' }
      | { kind: 'App' }
      | { kind: 'AnyLabel' | 'Window' | 'Webview' | 'WebviewWindow'; label: string };
    interface Event<T> {
      event: string;
      id: number;
      payload: T;
    }
    type EventCallback<T> = (event: Event<T>) => void;
    /** The payload of each event this program sends, by event name. */
    interface EventPayloads {
      'heartbeat': 'ping';
      'native://resize': SizePair;
      'native://move': PositionPair;
      'native://close-requested': null;
      'native://destroyed': null;
      'native://focus': null;
      'native://blur': null;
      'native://scale-change': { scaleFactor: number; size: SizePair };
      'native://theme-changed': Theme;
      'native://drag-enter': { paths: string[]; position: PositionPair };
      'native://drag-over': { position: PositionPair };
      'native://drag-drop': { paths: string[]; position: PositionPair };
      'native://drag-leave': null;
      'native://window-created': { label: string };
      'native://webview-created': { label: string };
    }
    type EventName = keyof EventPayloads;
    interface ListenOptions {
      target?: string | EventTarget;
    }
    interface NativeEventNames {
      readonly WINDOW_RESIZED: 'native://resize';
      readonly WINDOW_MOVED: 'native://move';
      readonly WINDOW_CLOSE_REQUESTED: 'native://close-requested';
      readonly WINDOW_DESTROYED: 'native://destroyed';
      readonly WINDOW_FOCUS: 'native://focus';
      readonly WINDOW_BLUR: 'native://blur';
      readonly WINDOW_SCALE_FACTOR_CHANGED: 'native://scale-change';
      readonly WINDOW_THEME_CHANGED: 'native://theme-changed';
      readonly WINDOW_CREATED: 'native://window-created';
      readonly WEBVIEW_CREATED: 'native://webview-created';
      readonly DRAG_ENTER: 'native://drag-enter';
      readonly DRAG_OVER: 'native://drag-over';
      readonly DRAG_DROP: 'native://drag-drop';
      readonly DRAG_LEAVE: 'native://drag-leave';
    }
    interface EventApi {
      listen<K extends EventName>(event: K, handler: EventCallback<EventPayloads[K]>,
        options?: ListenOptions): Promise<Unlisten>;
      listen<T = unknown>(event: string, handler: EventCallback<T>, options?: ListenOptions):
        Promise<Unlisten>;
      once<K extends EventName>(event: K, handler: EventCallback<EventPayloads[K]>,
        options?: ListenOptions): Promise<Unlisten>;
      once<T = unknown>(event: string, handler: EventCallback<T>, options?: ListenOptions):
        Promise<Unlisten>;
      emit(event: string, payload?: unknown): Promise<void>;
      emitTo(target: string | EventTarget, event: string, payload?: unknown): Promise<void>;
      readonly NativeEvent: NativeEventNames;
    }

    // ---- dpi ----

    class LogicalSize {
      constructor(width: number, height: number);
      constructor(size: { width: number; height: number } | { Logical: { width: number; height: number } });
      readonly type: 'Logical';
      width: number;
      height: number;
      toLogical(): LogicalSize;
      toPhysical(scaleFactor: number): PhysicalSize;
      toJSON(): { width: number; height: number };
    }
    class PhysicalSize {
      constructor(width: number, height: number);
      constructor(size: { width: number; height: number } | { Physical: { width: number; height: number } });
      readonly type: 'Physical';
      width: number;
      height: number;
      toLogical(scaleFactor: number): LogicalSize;
      toPhysical(): PhysicalSize;
      toJSON(): { width: number; height: number };
    }
    class LogicalPosition {
      constructor(x: number, y: number);
      constructor(position: { x: number; y: number } | { Logical: { x: number; y: number } });
      readonly type: 'Logical';
      x: number;
      y: number;
      toLogical(): LogicalPosition;
      toPhysical(scaleFactor: number): PhysicalPosition;
      toJSON(): { x: number; y: number };
    }
    class PhysicalPosition {
      constructor(x: number, y: number);
      constructor(position: { x: number; y: number } | { Physical: { x: number; y: number } });
      readonly type: 'Physical';
      x: number;
      y: number;
      toLogical(scaleFactor: number): LogicalPosition;
      toPhysical(): PhysicalPosition;
      toJSON(): { x: number; y: number };
    }
    class Size {
      constructor(size: LogicalSize | PhysicalSize);
      size: LogicalSize | PhysicalSize;
      toLogical(scaleFactor: number): LogicalSize;
      toPhysical(scaleFactor: number): PhysicalSize;
      toJSON(): { Logical: { width: number; height: number } } | { Physical: { width: number; height: number } };
    }
    class Position {
      constructor(position: LogicalPosition | PhysicalPosition);
      position: LogicalPosition | PhysicalPosition;
      toLogical(scaleFactor: number): LogicalPosition;
      toPhysical(scaleFactor: number): PhysicalPosition;
      toJSON(): { Logical: { x: number; y: number } } | { Physical: { x: number; y: number } };
    }
    interface DpiApi {
      LogicalSize: typeof LogicalSize;
      PhysicalSize: typeof PhysicalSize;
      LogicalPosition: typeof LogicalPosition;
      PhysicalPosition: typeof PhysicalPosition;
      Size: typeof Size;
      Position: typeof Position;
    }
    type AnySize = LogicalSize | PhysicalSize | Size;
    type AnyPosition = LogicalPosition | PhysicalPosition | Position;

    // ---- image ----

    /** Bytes: any ArrayBuffer or view on one (a canvas's ImageData.data too), or numbers 0-255. */
    type Bytes = ArrayBuffer | ArrayBufferView | number[];
    /** An image argument: an Image, a path, raw RGBA bytes or (where allowed) null. */
    type ImageSource = Image | string | Bytes;
    class Image extends Resource {
      private constructor(rid: number);
      static new(rgba: Bytes, width: number, height: number): Promise<Image>;
      static fromBytes(bytes: Bytes): Promise<Image>;
      static fromPath(path: string): Promise<Image>;
      rgba(): Promise<Uint8Array>;
      size(): Promise<{ width: number; height: number }>;
    }
    interface ImageApi {
      Image: typeof Image;
      transformImage(image: ImageSource | null | undefined): number | string | Bytes | null;
    }

    // ---- menu ----

    type MenuKind = 'Menu' | 'MenuItem' | 'Predefined' | 'Submenu' | 'Check' | 'Icon';
    type NativeIconName =
      | 'Add' | 'Advanced' | 'Bluetooth' | 'Bookmarks' | 'Caution' | 'ColorPanel' | 'ColumnView'
      | 'Computer' | 'EnterFullScreen' | 'Everyone' | 'ExitFullScreen' | 'FlowView' | 'Folder'
      | 'FolderBurnable' | 'FolderSmart' | 'FollowLinkFreestanding' | 'FontPanel' | 'GoLeft'
      | 'GoRight' | 'Home' | 'IconView' | 'Info' | 'InvalidDataFreestanding'
      | 'LeftFacingTriangle' | 'ListView' | 'LockLocked' | 'LockUnlocked' | 'MenuMixedState'
      | 'MenuOnState' | 'MultipleDocuments' | 'Network' | 'Path' | 'PreferencesGeneral'
      | 'QuickLook' | 'RefreshFreestanding' | 'Refresh' | 'Remove' | 'RevealFreestanding'
      | 'RightFacingTriangle' | 'Share' | 'Slideshow' | 'SmartBadge' | 'StatusAvailable'
      | 'StatusNone' | 'StatusPartiallyAvailable' | 'StatusUnavailable'
      | 'StopProgressFreestanding' | 'StopProgress' | 'TrashEmpty' | 'TrashFull' | 'User'
      | 'UserAccounts' | 'UserGroup' | 'UserGuest';
    /** The items a predefined menu item can be; each does its standard action. */
    type PredefinedItemName =
      | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize'
      | 'Maximize' | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit'
      | 'About' | 'Services' | 'BringAllToFront';
    /** The object form of a predefined item: its name as the only member ({ About: {...} }). */
    type PredefinedItemObject = {
      [K in PredefinedItemName]: { [M in K]: Record<string, unknown> | null };
    }[PredefinedItemName];
    /** An item's label (`text`) is required; `item` and `items` would make it another kind. */
    interface MenuItemOptions {
      id?: string;
      text: string;
      enabled?: boolean;
      accelerator?: string;
      action?: (id: string) => void;
      item?: never;
      items?: never;
    }
    interface CheckMenuItemOptions extends MenuItemOptions {
      checked?: boolean;
    }
    interface IconMenuItemOptions extends MenuItemOptions {
      icon?: ImageSource | null;
      nativeIcon?: NativeIconName;
    }
    interface PredefinedMenuItemOptions {
      text?: string;
      item: PredefinedItemName | PredefinedItemObject;
      items?: never;
    }
    type MenuItemLike =
      | MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem | Submenu
      | MenuItemOptions | CheckMenuItemOptions | IconMenuItemOptions | PredefinedMenuItemOptions
      | SubmenuOptions;
    interface SubmenuOptions {
      id?: string;
      text: string;
      item?: never;
      enabled?: boolean;
      icon?: ImageSource | null;
      items?: MenuItemLike[];
    }
    interface MenuOptions {
      id?: string;
      items?: MenuItemLike[];
    }
    type AnyMenuItem = MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem | Submenu;
    class MenuItemBase extends Resource {
      protected constructor(rid: number, id: string, kind: MenuKind);
      readonly id: string;
      readonly kind: MenuKind;
    }
    class MenuItem extends MenuItemBase {
      private constructor(rid: number, id: string);
      static new(options: MenuItemOptions): Promise<MenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setAccelerator(accelerator: string | null): Promise<void>;
    }
    class CheckMenuItem extends MenuItemBase {
      private constructor(rid: number, id: string);
      static new(options: CheckMenuItemOptions): Promise<CheckMenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setAccelerator(accelerator: string | null): Promise<void>;
      isChecked(): Promise<boolean>;
      setChecked(checked: boolean): Promise<void>;
    }
    class IconMenuItem extends MenuItemBase {
      private constructor(rid: number, id: string);
      static new(options: IconMenuItemOptions): Promise<IconMenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setAccelerator(accelerator: string | null): Promise<void>;
      setIcon(icon: ImageSource | null): Promise<void>;
    }
    class PredefinedMenuItem extends MenuItemBase {
      private constructor(rid: number, id: string);
      static new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
    }
    interface MenuContainer {
      append(items: MenuItemLike | MenuItemLike[]): Promise<void>;
      prepend(items: MenuItemLike | MenuItemLike[]): Promise<void>;
      insert(items: MenuItemLike | MenuItemLike[], position: number): Promise<void>;
      remove(item: AnyMenuItem): Promise<void>;
      removeAt(position: number): Promise<AnyMenuItem | null>;
      items(): Promise<AnyMenuItem[]>;
      get(id: string): Promise<AnyMenuItem | null>;
      popup(at?: AnyPosition | null, window?: Window | string | null): Promise<void>;
    }
    class Submenu extends MenuItemBase {
      private constructor(rid: number, id: string);
      static new(options: SubmenuOptions): Promise<Submenu>;
      text(): Promise<string>;
      setText(text: string): Promise<void>;
      isEnabled(): Promise<boolean>;
      setEnabled(enabled: boolean): Promise<void>;
      setIcon(icon: ImageSource | null): Promise<void>;
      setAsWindowsMenuForNSApp(): Promise<void>;
      setAsHelpMenuForNSApp(): Promise<void>;
    }
    interface Submenu extends MenuContainer {}
    class Menu extends MenuItemBase {
      private constructor(rid: number, id: string);
      static new(options?: MenuOptions): Promise<Menu>;
      static default(): Promise<Menu>;
      setAsAppMenu(): Promise<Menu | null>;
      setAsWindowMenu(window?: Window | string | null): Promise<Menu | null>;
    }
    interface Menu extends MenuContainer {}
    interface MenuApi {
      Menu: typeof Menu;
      Submenu: typeof Submenu;
      MenuItem: typeof MenuItem;
      CheckMenuItem: typeof CheckMenuItem;
      IconMenuItem: typeof IconMenuItem;
      PredefinedMenuItem: typeof PredefinedMenuItem;
      readonly NativeIcon: { readonly [name in NativeIconName]: name };
      itemFromKind(answer: [number, string, MenuKind]): AnyMenuItem | Menu;
      itemFromKind(answer: null): null;
    }

    // ---- app ----

    type BundleTypeName = 'deb' | 'rpm' | 'appimage' | 'msi' | 'nsis' | 'app' | 'dmg';
    type Theme = 'light' | 'dark';
    interface AppApi {
      getName(): Promise<string>;
      getVersion(): Promise<string>;
      getShellVersion(): Promise<string>;
      getIdentifier(): Promise<string>;
      getBundleType(): Promise<BundleTypeName>;
      readonly BundleType: {
        readonly Deb: 'deb'; readonly Rpm: 'rpm'; readonly AppImage: 'appimage';
        readonly Msi: 'msi'; readonly Nsis: 'nsis'; readonly App: 'app'; readonly Dmg: 'dmg';
      };
      show(): Promise<void>;
      hide(): Promise<void>;
      setTheme(theme?: Theme | null): Promise<void>;
      setDockVisibility(visible: boolean): Promise<void>;
      defaultWindowIcon(): Promise<Image>;
      fetchDataStoreIdentifiers(): Promise<number[][]>;
      removeDataStore(uuid: number[]): Promise<void>;
      onBackButtonPress(handler: (payload: { canGoBack: boolean }) => void): Promise<PluginListener>;
    }

    // ---- path ----

    interface BaseDirectoryNumbers {
      readonly Audio: 1; readonly Cache: 2; readonly Config: 3; readonly Data: 4;
      readonly LocalData: 5; readonly Document: 6; readonly Download: 7; readonly Picture: 8;
      readonly Public: 9; readonly Video: 10; readonly Resource: 11; readonly Temp: 12;
      readonly AppConfig: 13; readonly AppData: 14; readonly AppLocalData: 15;
      readonly AppCache: 16; readonly AppLog: 17; readonly Desktop: 18; readonly Executable: 19;
      readonly Font: 20; readonly Home: 21; readonly Runtime: 22; readonly Template: 23;
    }
    interface PathApi {
      readonly BaseDirectory: BaseDirectoryNumbers;
      audioDir(): Promise<string>;
      cacheDir(): Promise<string>;
      configDir(): Promise<string>;
      dataDir(): Promise<string>;
      localDataDir(): Promise<string>;
      documentDir(): Promise<string>;
      downloadDir(): Promise<string>;
      pictureDir(): Promise<string>;
      publicDir(): Promise<string>;
      videoDir(): Promise<string>;
      resourceDir(): Promise<string>;
      tempDir(): Promise<string>;
      appConfigDir(): Promise<string>;
      appDataDir(): Promise<string>;
      appLocalDataDir(): Promise<string>;
      appCacheDir(): Promise<string>;
      appLogDir(): Promise<string>;
      desktopDir(): Promise<string>;
      executableDir(): Promise<string>;
      fontDir(): Promise<string>;
      homeDir(): Promise<string>;
      runtimeDir(): Promise<string>;
      templateDir(): Promise<string>;
      resolveResource(resourcePath: string): Promise<string>;
      join(...paths: string[]): Promise<string>;
      normalize(path: string): Promise<string>;
      resolve(...paths: string[]): Promise<string>;
      dirname(path: string): Promise<string>;
      basename(path: string, ext?: string): Promise<string>;
      extname(path: string): Promise<string>;
      isAbsolute(path: string): Promise<boolean>;
      /** "/" (read from the bridge object). */
      sep(): string;
      /** ":" (read from the bridge object). */
      delimiter(): string;
    }

    // ---- tray ----

    interface TrayIconOptions {
      id?: string;
      icon?: ImageSource;
      menu?: Menu | Submenu;
      tooltip?: string;
      title?: string;
      tempDirPath?: string;
      iconAsTemplate?: boolean;
      showMenuOnLeftClick?: boolean;
      action?: (event: unknown) => void;
    }
    class TrayIcon extends Resource {
      private constructor(rid: number, id: string);
      readonly id: string;
      static new(options?: TrayIconOptions): Promise<TrayIcon>;
      static getById(id: string): Promise<TrayIcon | null>;
      static removeById(id: string): Promise<void>;
      setIcon(icon: ImageSource | null): Promise<void>;
      setMenu(menu: Menu | Submenu | null): Promise<void>;
      setTooltip(tooltip: string | null): Promise<void>;
      setTitle(title: string | null): Promise<void>;
      setVisible(visible: boolean): Promise<void>;
      setTempDirPath(path: string | null): Promise<void>;
      setIconAsTemplate(asTemplate: boolean): Promise<void>;
      setShowMenuOnLeftClick(onLeft: boolean): Promise<void>;
    }
    interface TrayApi {
      TrayIcon: typeof TrayIcon;
    }

    // ---- window, webview, webviewWindow ----

    interface Monitor {
      name: string | null;
      scaleFactor: number;
      position: PhysicalPosition;
      size: PhysicalSize;
      workArea: { position: PhysicalPosition; size: PhysicalSize };
    }
    class CloseRequestedEvent {
      constructor(event: Event<null>);
      event: string;
      id: number;
      preventDefault(): void;
      isPreventDefault(): boolean;
    }
    type DragDropEvent =
      | { type: 'enter'; paths: string[]; position: PhysicalPosition }
      | { type: 'over'; position: PhysicalPosition }
      | { type: 'drop'; paths: string[]; position: PhysicalPosition }
      | { type: 'leave' };
    /** Page-local events of a Window, Webview or WebviewWindow object. */
    type LocalEventName = 'native://created' | 'native://error';
    /** Payloads of the page-local events: nothing on creation, the error text on failure. */
    interface LocalEventPayloads {
      'native://created': undefined;
      'native://error': string;
    }
    interface TargetedEvents {
      listen<K extends EventName>(event: K, handler: EventCallback<EventPayloads[K]>): Promise<Unlisten>;
      listen<K extends LocalEventName>(event: K, handler: EventCallback<LocalEventPayloads[K]>): Promise<Unlisten>;
      listen<T = unknown>(event: string, handler: EventCallback<T>): Promise<Unlisten>;
      once<K extends EventName>(event: K, handler: EventCallback<EventPayloads[K]>): Promise<Unlisten>;
      once<K extends LocalEventName>(event: K, handler: EventCallback<LocalEventPayloads[K]>): Promise<Unlisten>;
      once<T = unknown>(event: string, handler: EventCallback<T>): Promise<Unlisten>;
      emit(event: string, payload?: unknown): Promise<void>;
      emitTo(target: string | EventTarget, event: string, payload?: unknown): Promise<void>;
      onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<Unlisten>;
    }
    type UserAttention = 1 | 2;
    type ProgressBarState = 'none' | 'normal' | 'indeterminate' | 'paused' | 'error';
    interface ProgressBarStatusOptions {
      status?: ProgressBarState;
      progress?: number;
    }
    type Color = [number, number, number] | [number, number, number, number] | string;
    interface WindowOptions {
      url?: string;
      title?: string;
      width?: number;
      height?: number;
      x?: number;
      y?: number;
      center?: boolean;
      resizable?: boolean;
      fullscreen?: boolean;
      focus?: boolean;
      visible?: boolean;
      decorations?: boolean;
      alwaysOnTop?: boolean;
      parent?: string;
      /** Make the object for an existing window without creating one. */
      skip?: boolean;
      [option: string]: unknown;
    }
    interface WindowMethods extends TargetedEvents {
      readonly label: string;
      scaleFactor(): Promise<number>;
      innerPosition(): Promise<PhysicalPosition>;
      outerPosition(): Promise<PhysicalPosition>;
      innerSize(): Promise<PhysicalSize>;
      outerSize(): Promise<PhysicalSize>;
      isFullscreen(): Promise<boolean>;
      isMinimized(): Promise<boolean>;
      isMaximized(): Promise<boolean>;
      isFocused(): Promise<boolean>;
      isDecorated(): Promise<boolean>;
      isResizable(): Promise<boolean>;
      isMaximizable(): Promise<boolean>;
      isMinimizable(): Promise<boolean>;
      isClosable(): Promise<boolean>;
      isVisible(): Promise<boolean>;
      isEnabled(): Promise<boolean>;
      isAlwaysOnTop(): Promise<boolean>;
      title(): Promise<string>;
      theme(): Promise<Theme | null>;
      center(): Promise<void>;
      requestUserAttention(requestType: UserAttention | null): Promise<void>;
      setResizable(resizable: boolean): Promise<void>;
      setEnabled(enabled: boolean): Promise<void>;
      setMaximizable(maximizable: boolean): Promise<void>;
      setMinimizable(minimizable: boolean): Promise<void>;
      setClosable(closable: boolean): Promise<void>;
      setTitle(title: string): Promise<void>;
      maximize(): Promise<void>;
      unmaximize(): Promise<void>;
      toggleMaximize(): Promise<void>;
      minimize(): Promise<void>;
      unminimize(): Promise<void>;
      show(): Promise<void>;
      hide(): Promise<void>;
      close(): Promise<void>;
      destroy(): Promise<void>;
      setDecorations(decorations: boolean): Promise<void>;
      setShadow(enable: boolean): Promise<void>;
      setEffects(effects: { effects: string[]; state?: string; radius?: number; color?: Color }): Promise<void>;
      clearEffects(): Promise<void>;
      setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>;
      setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void>;
      setContentProtected(isProtected: boolean): Promise<void>;
      setSize(size: AnySize): Promise<void>;
      setMinSize(size: AnySize | null): Promise<void>;
      setMaxSize(size: AnySize | null): Promise<void>;
      setSizeConstraints(constraints: Record<string, number | null>): Promise<void>;
      setPosition(position: AnyPosition): Promise<void>;
      setFullscreen(fullscreen: boolean): Promise<void>;
      setFocus(): Promise<void>;
      setIcon(icon: ImageSource): Promise<void>;
      setSkipTaskbar(skip: boolean): Promise<void>;
      setCursorGrab(grab: boolean): Promise<void>;
      setCursorVisible(visible: boolean): Promise<void>;
      setCursorIcon(icon: string): Promise<void>;
      setBackgroundColor(color: Color | null): Promise<void>;
      setCursorPosition(position: AnyPosition): Promise<void>;
      setIgnoreCursorEvents(ignore: boolean): Promise<void>;
      startDragging(): Promise<void>;
      startResizeDragging(direction: string): Promise<void>;
      setBadgeCount(count?: number | null): Promise<void>;
      setBadgeLabel(badgeLabel?: string | null): Promise<void>;
      setOverlayIcon(icon?: ImageSource | null): Promise<void>;
      setProgressBar(state: ProgressBarStatusOptions): Promise<void>;
      setVisibleOnAllWorkspaces(visible: boolean): Promise<void>;
      setTitleBarStyle(style: 'visible' | 'transparent' | 'overlay'): Promise<void>;
      setTheme(theme?: Theme | null): Promise<void>;
      onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<Unlisten>;
      onResized(handler: EventCallback<PhysicalSize>): Promise<Unlisten>;
      onMoved(handler: EventCallback<PhysicalPosition>): Promise<Unlisten>;
      onFocusChanged(handler: EventCallback<boolean>): Promise<Unlisten>;
      onScaleChanged(handler: EventCallback<{ scaleFactor: number; size: PhysicalSize }>): Promise<Unlisten>;
      onThemeChanged(handler: EventCallback<Theme>): Promise<Unlisten>;
    }
    class Window {
      constructor(label: string, options?: WindowOptions);
      static getCurrent(): Window;
      static getAll(): Promise<Window[]>;
      static getByLabel(label: string): Promise<Window | null>;
    }
    interface Window extends WindowMethods {}

    interface WebviewOptions {
      url?: string;
      x?: number;
      y?: number;
      width?: number;
      height?: number;
      transparent?: boolean;
      zoomHotkeysEnabled?: boolean;
      skip?: boolean;
      [option: string]: unknown;
    }
    interface WebviewMethods extends TargetedEvents {
      readonly label: string;
      position(): Promise<PhysicalPosition>;
      size(): Promise<PhysicalSize>;
      close(): Promise<void>;
      hide(): Promise<void>;
      show(): Promise<void>;
      setFocus(): Promise<void>;
      setSize(size: AnySize): Promise<void>;
      setPosition(position: AnyPosition): Promise<void>;
      setZoom(scaleFactor: number): Promise<void>;
      setAutoResize(autoResize: boolean): Promise<void>;
      setBackgroundColor(color: Color | null): Promise<void>;
      reparent(window: Window | WebviewWindow | string): Promise<void>;
      clearAllBrowsingData(): Promise<void>;
    }
    class Webview {
      constructor(window: Window, label: string, options?: WebviewOptions);
      window: Window | WebviewWindow;
      static getCurrent(): Webview;
      static getAll(): Promise<Webview[]>;
      static getByLabel(label: string): Promise<Webview | null>;
    }
    interface Webview extends WebviewMethods {}

    class WebviewWindow {
      constructor(label: string, options?: WindowOptions & WebviewOptions);
      window: WebviewWindow;
      static getCurrent(): WebviewWindow;
      static getAll(): Promise<WebviewWindow[]>;
      static getByLabel(label: string): Promise<WebviewWindow | null>;
      /** The web view's position and size (the Window methods take the other shared names). */
      position(): Promise<PhysicalPosition>;
      size(): Promise<PhysicalSize>;
      setZoom(scaleFactor: number): Promise<void>;
      setAutoResize(autoResize: boolean): Promise<void>;
      reparent(window: Window | WebviewWindow | string): Promise<void>;
      clearAllBrowsingData(): Promise<void>;
    }
    interface WebviewWindow extends WindowMethods {}

    interface WindowApi {
      Window: typeof Window;
      getCurrentWindow(): Window;
      getAllWindows(): Promise<Window[]>;
      currentMonitor(): Promise<Monitor | null>;
      primaryMonitor(): Promise<Monitor | null>;
      monitorFromPoint(x: number, y: number): Promise<Monitor | null>;
      availableMonitors(): Promise<Monitor[]>;
      cursorPosition(): Promise<PhysicalPosition>;
      CloseRequestedEvent: typeof CloseRequestedEvent;
      readonly UserAttentionType: { readonly Critical: 1; readonly Informational: 2 };
      readonly ProgressBarStatus: {
        readonly None: 'none'; readonly Normal: 'normal'; readonly Indeterminate: 'indeterminate';
        readonly Paused: 'paused'; readonly Error: 'error';
      };
      readonly EffectState: {
        readonly FollowsWindowActiveState: 'followsWindowActiveState'; readonly Active: 'active';
        readonly Inactive: 'inactive';
      };
      readonly Effect: { readonly [name: string]: string };
    }
    interface WebviewApi {
      Webview: typeof Webview;
      getCurrentWebview(): Webview;
      getAllWebviews(): Promise<Webview[]>;
    }
    interface WebviewWindowApi {
      WebviewWindow: typeof WebviewWindow;
      getCurrentWebviewWindow(): WebviewWindow;
      getAllWebviewWindows(): Promise<WebviewWindow[]>;
    }

    // ---- mocks ----

    interface MocksApi {
      /** Throws a TypeError inside lumex: the bridge object's members are fixed. */
      mockIPC(handler: (cmd: string, args?: InvokeArgs, options?: InvokeOptions) => unknown): void;
      mockWindows(current: string, ...additionalWindows: string[]): void;
      mockConvertFileSrc(osName: string): void;
      clearMocks(): void;
    }

    // ---- opener, shell ----

    interface OpenerApi {
      openUrl(url: string | URL, openWith?: string): Promise<void>;
      openPath(path: string, openWith?: string): Promise<void>;
      revealItemInDir(path: string | string[]): Promise<void>;
    }

    class EventEmitter<E extends Record<string, (...args: any[]) => void> = Record<string, (...args: any[]) => void>> {
      on<N extends keyof E & string>(event: N, listener: E[N]): this;
      addListener<N extends keyof E & string>(event: N, listener: E[N]): this;
      once<N extends keyof E & string>(event: N, listener: E[N]): this;
      prependListener<N extends keyof E & string>(event: N, listener: E[N]): this;
      prependOnceListener<N extends keyof E & string>(event: N, listener: E[N]): this;
      off<N extends keyof E & string>(event: N, listener: E[N]): this;
      removeListener<N extends keyof E & string>(event: N, listener: E[N]): this;
      removeAllListeners<N extends keyof E & string>(event?: N): this;
      emit<N extends keyof E & string>(event: N, ...args: Parameters<E[N]>): boolean;
      listenerCount<N extends keyof E & string>(event: N): number;
    }
    interface SpawnOptions {
      cwd?: string;
      env?: Record<string, string>;
      encoding?: string;
    }
    interface ChildProcess {
      code: number | null;
      signal: number | null;
      stdout: string;
      stderr: string;
    }
    interface TerminatedPayload {
      code: number | null;
      signal: number | null;
    }
    class Child {
      constructor(pid: number);
      pid: number;
      write(data: string | Uint8Array | number[]): Promise<void>;
      kill(): Promise<void>;
    }
    class Command extends EventEmitter<{
      close: (data: TerminatedPayload) => void;
      error: (error: string) => void;
    }> {
      constructor(program: string, args?: string | string[], options?: SpawnOptions);
      static create(program: string, args?: string | string[], options?: SpawnOptions): Command;
      static sidecar(program: string, args?: string | string[], options?: SpawnOptions): Command;
      readonly stdout: EventEmitter<{ data: (line: string) => void }>;
      readonly stderr: EventEmitter<{ data: (line: string) => void }>;
      spawn(): Promise<Child>;
      execute(): Promise<ChildProcess>;
    }
    interface ShellApi {
      open(path: string, openWith?: string): Promise<void>;
      Command: typeof Command;
      Child: typeof Child;
      EventEmitter: typeof EventEmitter;
    }

    interface GlobalApi {
      readonly app: Readonly<AppApi>;
      readonly core: Readonly<CoreApi>;
      readonly dpi: Readonly<DpiApi>;
      readonly event: Readonly<EventApi>;
      readonly image: Readonly<ImageApi>;
      readonly menu: Readonly<MenuApi>;
      readonly mocks: Readonly<MocksApi>;
      readonly path: Readonly<PathApi>;
      readonly tray: Readonly<TrayApi>;
      readonly webview: Readonly<WebviewApi>;
      readonly webviewWindow: Readonly<WebviewWindowApi>;
      readonly window: Readonly<WindowApi>;
      /** Added by the opener API script. */
      readonly opener: Readonly<OpenerApi>;
      /** Added by the shell API script. */
      readonly shell: Readonly<ShellApi>;
    }
  }
}
