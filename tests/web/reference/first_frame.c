// The reference for the page's load time: the least an emscripten page does to show one
// frame on a 640x480 canvas.
#include <emscripten.h>

int main(void) {
    EM_ASM({
        const context = document.getElementById('screen').getContext('2d', {alpha : false});
        context.putImageData(context.createImageData(640, 480), 0, 0);
        performance.mark('first-frame');
    });
    return 0;
}
