// The path namespace: base directories and path operations done natively.
  const BaseDirectory = freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8,
    Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15,
    AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22,
    Template: 23,
  });
  const directoryFunctions = Object.fromEntries(Object.entries(BaseDirectory).map(
    ([name, directory]) => [`${name[0].toLowerCase()}${name.slice(1)}Dir`,
      () => invoke('plugin:path|resolve_directory', { directory })]));

  const pathApi = freeze({
    ...directoryFunctions,
    BaseDirectory,
    resolveResource: (path) =>
      invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path }),
    join: (...paths) => invoke('plugin:path|join', { paths }),
    normalize: (path) => invoke('plugin:path|normalize', { path }),
    resolve: (...paths) => invoke('plugin:path|resolve', { paths }),
    dirname: (path) => invoke('plugin:path|dirname', { path }),
    basename: (path, ext) => invoke('plugin:path|basename', { path, ext }),
    extname: (path) => invoke('plugin:path|extname', { path }),
    isAbsolute: (path) => invoke('plugin:path|is_absolute', { path }),
    // Read when called: a page without the path constants gets its own type error.
    sep: () => window[bridgeName].plugins.path.sep,
    delimiter: () => window[bridgeName].plugins.path.delimiter,
  });
