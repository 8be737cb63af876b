// The browsers' processes, whatever ends the driver: for engines.js and webdriver.js.
'use strict';

// Ends the process group `pid` (one we started) when this process ends, however it ends: a
// browser left behind would go on using the machine. Returns the function that ends it now.
function endGroupOnExit(pid) {
  const end = () => {
    try {
      process.kill(-pid, 'SIGKILL');
    } catch (error) {
      // already gone
    }
  };
  process.once('exit', end);
  return end;
}

module.exports = { endGroupOnExit };
