# Encodes the synthesised raw material into "Intro.avi" (MPEG-4 part 2, Microsoft variant,
# with PCM sound) and "track_1.wma" (Windows Media Audio 2) with FFmpeg's own encoders.
# cmake -DFFMPEG=... -DWORK=... -DOUT=... -P encode_media.cmake
file(READ ${WORK}/intro_size.txt intro_size)
string(STRIP "${intro_size}" intro_size)
separate_arguments(intro_size)
list(GET intro_size 0 size)
list(GET intro_size 1 fps)
set(exact -fflags +bitexact -flags:v +bitexact -flags:a +bitexact)
execute_process(
  COMMAND ${FFMPEG} -nostdin -y -loglevel error
    -f rawvideo -pix_fmt rgb24 -s ${size} -r ${fps} -i ${WORK}/intro.rgb -i ${WORK}/intro.wav
    -c:v msmpeg4v2 -q:v 4 -pix_fmt yuv420p -c:a pcm_s16le -shortest ${exact} ${OUT}/Intro.avi
  RESULT_VARIABLE intro_result)
if(NOT intro_result EQUAL 0)
  message(FATAL_ERROR "encoding Intro.avi failed: ${intro_result}")
endif()
execute_process(
  COMMAND ${FFMPEG} -nostdin -y -loglevel error -i ${WORK}/music.wav -c:a wmav2 -b:a 64k ${exact} ${OUT}/track_1.wma
  RESULT_VARIABLE music_result)
if(NOT music_result EQUAL 0)
  message(FATAL_ERROR "encoding track_1.wma failed: ${music_result}")
endif()
