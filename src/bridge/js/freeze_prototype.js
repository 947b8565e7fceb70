// Freezes the base object prototype, so page scripts cannot change what every object inherits.
Object.freeze(Object.prototype);
