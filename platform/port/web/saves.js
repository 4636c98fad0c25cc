// The saved-data folder (port/saved_data.h) in the browser: /saves, kept in
// the browser's IndexedDB. It is read back before the game's main runs, so
// the first scene sees what was saved; each write of a saved file copies the
// folder back (files go over whole: two tabs never mix, the last one written
// wins). Runs inside the game's module, where its file system lives.
Module.preRun = [].concat(Module.preRun || [], function () {
  FS.mkdir('/saves');
  FS.mount(IDBFS, {}, '/saves');
  addRunDependency('saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Saves: the browser\'s storage cannot be read (' + err + '): this visit starts afresh');
    removeRunDependency('saves');
  });
});

Module.nightjarSaves = {
  busy: false,
  again: false,
  // One copy at a time; a write during one is copied by a second, right after.
  flush: function () {
    var saves = Module.nightjarSaves;
    if (saves.busy) { saves.again = true; return; }
    saves.busy = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn('Saves: the browser\'s storage cannot be written (' + err + ')');
      saves.busy = false;
      if (saves.again) { saves.again = false; saves.flush(); }
    });
  },
};
