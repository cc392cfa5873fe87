// A save puts its new file in place with rename(): in the tune folder that is the moment
// the file is stored in IndexedDB (page.js), and the rename fails, leaving the old file
// as it was, when the browser refuses to store it (a full quota).
mergeInto(LibraryManager.library, {
  __syscall_rename__deps: ['$FS', '$SYSCALLS'],
  __syscall_rename: function(oldPath, newPath) {
    oldPath = SYSCALLS.getStr(oldPath);
    newPath = SYSCALLS.getStr(newPath);
    function rename() {
      try {
        FS.rename(oldPath, newPath);
        return 0;
      } catch (e) {
        if (!(e instanceof FS.ErrnoError)) throw e;
        return -e.errno;
      }
    }
    return Asyncify.handleSleep(function(wakeUp) {
      var target = PATH_FS.resolve(newPath);
      Module.page.putInPlace(oldPath, target).then(function(stored) {
        var result = stored ? rename() : -{{{ cDefine('EIO') }}};
        Module.page.folderChanged();
        wakeUp(result);
      });
    });
  },
});
