# Runs ${SIM} on ${SCENE} with ${SCRIPT}; fails unless it exits with ${EXIT}
# and its output matches ${REGEX}.
execute_process(COMMAND ${SIM} --scene ${SCENE} --script ${SCRIPT}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL EXIT)
  message(FATAL_ERROR "pindora-sim exited with ${rc}, expected ${EXIT}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${REGEX}")
  message(FATAL_ERROR "output does not match '${REGEX}':\n${out}${err}")
endif()
