// The app namespace: the application's name, version, identifier and visibility.
  const appApi = freeze({
    getName: () => invoke('plugin:app|name'),
    getVersion: () => invoke('plugin:app|version'),
    getShellVersion: () => invoke('plugin:app|shell_version'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    getBundleType: () => invoke('plugin:app|bundle_type'),
    BundleType: freeze({ Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage', Msi: 'msi', Nsis: 'nsis',
      App: 'app', Dmg: 'dmg' }),
    show: () => invoke('plugin:app|app_show'),
    hide: () => invoke('plugin:app|app_hide'),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme: theme === undefined ? null : theme }),
    setDockVisibility: (visible) => invoke('plugin:app|set_dock_visibility', { visible }),
    defaultWindowIcon: async () => new Image(await invoke('plugin:app|default_window_icon')),
    fetchDataStoreIdentifiers: () => invoke('plugin:app|fetch_data_store_identifiers'),
    removeDataStore: (uuid) => invoke('plugin:app|remove_data_store', { uuid }),
    onBackButtonPress: (handler) => addPluginListener('app', 'back-button', handler),
  });
