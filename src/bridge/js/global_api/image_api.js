// The image namespace: images held on the native side as resources.
  class Image extends Resource {
    static async new(rgba, width, height) {
      return new Image(await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height }));
    }
    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) }));
    }
    static async fromPath(path) {
      return new Image(await invoke('plugin:image|from_path', { path }));
    }
    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
    }
    async size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  // The bridge form of an image argument: an Image's resource id; a path, bytes or null as given.
  function transformImage(image) {
    if (image instanceof Image) return image.rid;
    return image === undefined ? null : image;
  }

  const imageApi = freeze({ Image, transformImage });
