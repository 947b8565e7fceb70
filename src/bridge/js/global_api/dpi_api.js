// The dpi namespace: logical and physical sizes and positions, and their bridge forms.
  // A logical or physical pair; the bridge form is the plain pair.
  function pair(type, first, second) {
    return class {
      constructor(...args) {
        this.type = type;
        const given = args.length === 1 ? (args[0][type] || args[0]) : null;
        this[first] = given ? given[first] : args[0];
        this[second] = given ? given[second] : args[1];
      }
      [SERIALIZE_TO_IPC_FN]() {
        return { [first]: this[first], [second]: this[second] };
      }
      toJSON() {
        return this[SERIALIZE_TO_IPC_FN]();
      }
    };
  }

  class LogicalSize extends pair('Logical', 'width', 'height') {
    toLogical() {
      return this;
    }
    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
    }
  }
  class PhysicalSize extends pair('Physical', 'width', 'height') {
    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
    }
    toPhysical() {
      return this;
    }
  }
  class LogicalPosition extends pair('Logical', 'x', 'y') {
    toLogical() {
      return this;
    }
    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
    }
  }
  class PhysicalPosition extends pair('Physical', 'x', 'y') {
    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
    }
    toPhysical() {
      return this;
    }
  }

  // Wraps a logical or physical value; the bridge form is `{ Logical: pair }` or
  // `{ Physical: pair }`.
  function wrapper(member) {
    return class {
      constructor(value) {
        this[member] = value;
      }
      toLogical(scaleFactor) {
        return this[member].toLogical(scaleFactor);
      }
      toPhysical(scaleFactor) {
        return this[member].toPhysical(scaleFactor);
      }
      [SERIALIZE_TO_IPC_FN]() {
        const value = this[member];
        return { [value.type]: value[SERIALIZE_TO_IPC_FN]() };
      }
      toJSON() {
        return this[SERIALIZE_TO_IPC_FN]();
      }
    };
  }
  class Size extends wrapper('size') {}
  class Position extends wrapper('position') {}

  // A size or position argument in its wrapped bridge form; anything else goes as it is.
  const wrapSize = (value) => value instanceof LogicalSize || value instanceof PhysicalSize
    ? new Size(value) : value;
  const wrapPosition = (value) =>
    value instanceof LogicalPosition || value instanceof PhysicalPosition
      ? new Position(value) : value;

  const dpi = freeze({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position });
